// The decisions of the settings window's OK, without a window.
#include "dialogs/settingsvalues.h"
#include "shell/pas_comm.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using W = SettingsWarning;

// The cases are ordered by which check answers first. With both options on, BothEnabled comes even
// though both intervals are empty. In "interval 29 while off" the redial value "x" raises no
// conversion error, so checking stops at the first warning. The "lowest accepted" and "29"/"14"
// cases put the bounds at 30 and 15, inclusive, whether or not the options are on.
TEST(SettingsChecks, IntervalsInTheirOrder)
{
    const struct {
        const char *name;
        bool acl;
        bool redial;
        QString acltime;
        QString redialtime;
        std::optional<W> warning;
        // A text that is not a number gives no warning but a conversion error quoting it; "3O"
        // holds a letter and "1 5" a space.
        QString conversionError;
    } cases[] = {
        {"defaults", false, false, u"180"_s, u"30"_s, std::nullopt, {}},
        {"lowest accepted", false, false, u"30"_s, u"15"_s, std::nullopt, {}},
        {"both on, before all else", true, true, QString(), QString(), W::BothEnabled, {}},
        {"interval empty", false, false, QString(), QString(), W::IntervalEmpty, {}},
        {"interval 29 while off", false, false, u"29"_s, u"x"_s, W::IntervalTooShort, {}},
        {"redial empty", true, false, u"60"_s, QString(), W::RedialEmpty, {}},
        {"redial 14 while off", false, false, u"60"_s, u"14"_s, W::RedialTooShort, {}},
        {"interval not a number", false, false, u"3O"_s, u"14"_s, std::nullopt,
         u"'3O' is not a valid integer value"_s},
        {"redial not a number", false, true, u"30"_s, u"1 5"_s, std::nullopt,
         u"'1 5' is not a valid integer value"_s},
    };
    for (const auto &c : cases) {
        SettingsValues v;
        v.aclcheck = c.acl;
        v.redialcheck = c.redial;
        v.acltime = c.acltime;
        v.redialtime = c.redialtime;
        // Only the four fields set above differ from a default SettingsValues, so each expectation
        // depends on those four alone.
        const IntervalCheck check = CheckSettingsIntervals(v);
        EXPECT_EQ(check.warning, c.warning) << c.name;
        EXPECT_EQ(check.conversionError, c.conversionError) << c.name;
    }
}

// Keep changes nothing. Each preset yields its fixed two-server list and also reaches the VPN.
// Custom passes a comma-separated text through unchanged. An empty custom text or one separated by
// a space gets a warning, no list and no VPN change.
TEST(SettingsChecks, DnsChoices)
{
    const struct {
        DnsChoice choice;
        QString custom;
        std::optional<W> warning;
        std::optional<QString> list;
        bool vpnToo;
    } cases[] = {
        {DnsChoice::Keep, {}, std::nullopt, std::nullopt, false},
        {DnsChoice::Google, {}, std::nullopt, u"8.8.8.8,8.8.4.4"_s, true},
        {DnsChoice::OpenDns, {}, std::nullopt, u"208.67.222.222,208.67.220.220"_s, true},
        {DnsChoice::Secure, {}, std::nullopt, u"114.114.114.119,114.114.115.119"_s, true},
        {DnsChoice::Custom, u"1.1.1.1,9.9.9.9"_s, std::nullopt, u"1.1.1.1,9.9.9.9"_s, true},
        {DnsChoice::Custom, QString(), W::DnsEmpty, std::nullopt, false},
        {DnsChoice::Custom, u"1.1.1.1 9.9.9.9"_s, W::DnsListInvalid, std::nullopt, false},
    };
    for (const auto &c : cases) {
        const DnsStep step = DnsStepFor(c.choice, c.custom);
        EXPECT_EQ(step.warning, c.warning) << int(c.choice);
        EXPECT_EQ(step.localList, c.list) << int(c.choice);
        EXPECT_EQ(step.vpnToo, c.vpnToo) << int(c.choice);
    }
}

// Recover restores the saved local list only when both the change marker and the saved source read
// "2". Source "3" yields "aa" instead, and an empty marker or source yields nothing. vpnToo stays
// false in every case.
TEST(SettingsChecks, RecoverFollowsTheSavedSetting)
{
    const struct {
        const char *changed;
        const char *source;
        std::optional<QString> list;
    } cases[] = {
        {"2", "2", u"10.1.1.1"_s},
        {"2", "3", u"aa"_s},
        {"2", "", std::nullopt},
        {"", "2", std::nullopt}, // nothing was changed
    };
    for (const auto &c : cases) {
        // The session is shared state, so it is reset before each case to keep the previous case's
        // fields out.
        ResetSession();
        Session().DnsChanged = QLatin1String(c.changed);
        Session().SavedDnsSource = QLatin1String(c.source);
        Session().SavedLocalDns = u"10.1.1.1"_s;
        const DnsStep step = DnsStepFor(DnsChoice::Recover, QString());
        EXPECT_EQ(step.localList, c.list) << c.changed << "/" << c.source;
        EXPECT_FALSE(step.vpnToo);
    }
    // Reset once more so later tests do not inherit the last case's session.
    ResetSession();
}

} // namespace
} // namespace voltari
