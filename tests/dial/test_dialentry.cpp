/*
 * Checks how a dial's phonebook entry and its identifiers are built. BuildDialEntry takes the
 * protocol, the strong-encryption request, the interface language, a name and a server address,
 * and takes its device name from MiniportName. The entry name and the unique id are derived from a
 * timestamp. The auto line change and redial intervals are parsed from setting strings into
 * milliseconds, or into no value when the setting is unusable.
 */
#include "dial/dialentry.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

// Language 2 gives the English device name; every other language tested (0, 1 and 3) gives the
// Chinese one.
TEST(MiniportName, FollowsTheInterfaceLanguage)
{
    EXPECT_EQ(MiniportName(DialProtocol::Pptp, 2), QStringLiteral("WAN Miniport (PPTP)"));
    EXPECT_EQ(MiniportName(DialProtocol::L2tp, 2), QStringLiteral("WAN Miniport (L2TP)"));
    EXPECT_EQ(MiniportName(DialProtocol::Pptp, 0), QStringLiteral("WAN 微型端口 (PPTP)"));
    EXPECT_EQ(MiniportName(DialProtocol::L2tp, 1), QStringLiteral("WAN 微型端口 (L2TP)"));
    EXPECT_EQ(MiniportName(DialProtocol::Pptp, 3), QStringLiteral("WAN 微型端口 (PPTP)"));
}

struct EntryCase {
    DialProtocol protocol;
    bool strongAsked;
    int language;
    bool strong; // 128-bit with MS-CHAP v2 only
};

class DialEntryOptions : public ::testing::TestWithParam<EntryCase> {};

// Strong encryption is set only for PPTP when it was asked for; L2TP ignores the request. When
// strong, PAP, CHAP and MS-CHAP are off. MS-CHAP v2, required encryption and both compressions
// stay on in every case, and the entry never carries credentials.
TEST_P(DialEntryOptions, StrongEncryptionOnlyForPptp)
{
    const EntryCase &c = GetParam();
    const DialEntry entry = BuildDialEntry(c.protocol, c.strongAsked, c.language,
                                           QStringLiteral("1216930512"),
                                           QStringLiteral("127.0.1.1"));
    EXPECT_EQ(entry.name, QStringLiteral("1216930512"));
    EXPECT_EQ(entry.phoneNumber, QStringLiteral("127.0.1.1"));
    EXPECT_EQ(entry.protocol, c.protocol);
    EXPECT_EQ(entry.deviceName, MiniportName(c.protocol, c.language));
    EXPECT_EQ(entry.strongEncryption, c.strong);
    EXPECT_EQ(entry.allowPap, !c.strong);
    EXPECT_EQ(entry.allowChap, !c.strong);
    EXPECT_EQ(entry.allowMsChap, !c.strong);
    EXPECT_TRUE(entry.allowMsChap2);
    EXPECT_TRUE(entry.requireDataEncryption);
    EXPECT_TRUE(entry.requireEncryptedPassword);
    EXPECT_TRUE(entry.softwareCompression);
    EXPECT_TRUE(entry.headerCompression);
    EXPECT_TRUE(entry.userName.isEmpty());
    EXPECT_TRUE(entry.password.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialEntryOptions,
    ::testing::Values(EntryCase{DialProtocol::Pptp, true, 1, true},
                      EntryCase{DialProtocol::Pptp, true, 2, true},
                      EntryCase{DialProtocol::Pptp, true, 3, true},
                      EntryCase{DialProtocol::Pptp, false, 1, false},
                      EntryCase{DialProtocol::L2tp, true, 1, false},
                      EntryCase{DialProtocol::L2tp, true, 2, false},
                      EntryCase{DialProtocol::L2tp, false, 2, false}));

// Month and day keep two digits while the time fields lose their leading zeros. The evening case
// reads "12", "16", then 23, 59, 58, 123 run together. Midnight with 45 ms gives "0101" followed
// by "0", "0", "0", "45".
TEST(DialIdentifiers, EntryNameDropsLeadingZerosOfTheTimeOnly)
{
    const QDateTime morning(QDate(2026, 3, 4), QTime(9, 5, 7, 3));
    EXPECT_EQ(PhonebookEntryNameAt(morning), QStringLiteral("030495703"));
    const QDateTime evening(QDate(2026, 12, 16), QTime(23, 59, 58, 123));
    EXPECT_EQ(PhonebookEntryNameAt(evening), QStringLiteral("1216235958123"));
    const QDateTime midnight(QDate(2026, 1, 1), QTime(0, 0, 0, 45));
    EXPECT_EQ(PhonebookEntryNameAt(midnight), QStringLiteral("010100045"));
}

// The id is the four-digit year, then the same name PhonebookEntryNameAt gives, then the eight
// digits passed in.
TEST(DialIdentifiers, UniqueIdIsYearEntryNameAndEightDigits)
{
    const QDateTime time(QDate(2026, 3, 4), QTime(9, 5, 7, 3));
    EXPECT_EQ(UniqueIdAt(time, QStringLiteral("12345678")),
              QStringLiteral("2026030495703") + QStringLiteral("12345678"));
}

struct IntervalCase {
    const char *setting;
    const char *interval;
    std::optional<int> ms;
};

class AutoChangeInterval : public ::testing::TestWithParam<IntervalCase> {};

// Only setting "2" with a whole number of at least 30 seconds arms the timer, with ten seconds
// added: 180 gives 190000 ms and 30 gives 40000 ms. A letter O in place of a zero, a negative
// value, an empty value and a number too large all give no value.
TEST_P(AutoChangeInterval, ArmsOnlyWhenOnWithAtLeastThirtySeconds)
{
    const IntervalCase &c = GetParam();
    EXPECT_EQ(AutoChangeIntervalMs(QString::fromLatin1(c.setting), QString::fromLatin1(c.interval)),
              c.ms);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AutoChangeInterval,
    ::testing::Values(IntervalCase{"2", "180", 190000}, IntervalCase{"2", "30", 40000},
                      IntervalCase{"2", "29", std::nullopt}, IntervalCase{"2", "", std::nullopt},
                      IntervalCase{"1", "180", std::nullopt},
                      IntervalCase{"", "180", std::nullopt},
                      IntervalCase{"2", "3O", std::nullopt},
                      IntervalCase{"2", "-60", std::nullopt},
                      IntervalCase{"2", "99999999999", std::nullopt}));

} // namespace
} // namespace voltari

namespace voltari {
namespace {

// The result is whole seconds times 1000, so 45 gives 45000 and 0 stays 0. A fraction, text, a
// minus sign or an empty string gives no value.
TEST(RedialInterval, WholeSecondsOnly)
{
    EXPECT_EQ(RedialIntervalMs(QStringLiteral("45")), 45000);
    EXPECT_EQ(RedialIntervalMs(QStringLiteral("0")), 0);
    EXPECT_EQ(RedialIntervalMs(QString()), std::nullopt);
    EXPECT_EQ(RedialIntervalMs(QStringLiteral("4.5")), std::nullopt);
    EXPECT_EQ(RedialIntervalMs(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(RedialIntervalMs(QStringLiteral("-5")), std::nullopt);
}

} // namespace
} // namespace voltari
