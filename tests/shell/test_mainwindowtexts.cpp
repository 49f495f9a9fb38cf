/*
 * Checks the main window's fixed texts: the About box caption and text for each language, the
 * question asked when closing while connected, the help and account addresses built from
 * build-time host names, and the random digit strings.
 */
#include "buildsettings.h"
#include "shell/language.h"
#include "shell/mainwindowtexts.h"
#include "textweb/codecs.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Each case pairs a language with the caption and text it must get; LanguageUnset expects the same
// strings as LanguageSimplified, so an unset language falls back to those texts.
TEST(MainWindowTexts, AboutBoxByLanguage)
{
    struct Case {
        int language;
        QString caption;
        QString text;
    };
    const Case cases[] = {
        {LanguageEnglish, u"About"_s, u"QX Network Client v2.5"_s},
        {LanguageSimplified, u"关于"_s, u"Voltari网络加速器 v2.5"_s},
        {LanguageUnset, u"关于"_s, u"Voltari网络加速器 v2.5"_s},
        {LanguageTraditional, ToTraditional(u"关于"_s), ToTraditional(u"Voltari网络加速器 v2.5"_s)},
    };
    for (const Case &c : cases) {
        const MessageText about = AboutBox(c.language);
        // Streaming c.language into the expectation names the failing language in the message.
        EXPECT_EQ(about.caption, c.caption) << c.language;
        EXPECT_EQ(about.text, c.text) << c.language;
    }
}

TEST(MainWindowTexts, CloseQuestion)
{
    EXPECT_EQ(CloseWhileConnectedQuestion(LanguageEnglish),
              u"Network is connected, are you sure you want to close it?"_s);
    EXPECT_EQ(CloseWhileConnectedQuestion(LanguageSimplified),
              u"VPN正在连接,关闭将断开VPN连接,您确定要关闭吗"_s);
    EXPECT_EQ(CloseWhileConnectedQuestion(LanguageTraditional),
              ToTraditional(u"VPN正在连接,关闭将断开VPN连接,您确定要关闭吗"_s));
}

TEST(MainWindowTexts, PagesOnTheirHosts)
{
    // The four help pages share kHelpHost and one folder; only the page file differs.
    const QString help = u"http://"_s + QString::fromUtf8(build::kHelpHost);
    EXPECT_EQ(HelpPageUrl(HelpPage::Tutorial), help + u"/kvclient162/help.htm"_s);
    EXPECT_EQ(HelpPageUrl(HelpPage::Faq), help + u"/kvclient162/qa.htm"_s);
    EXPECT_EQ(HelpPageUrl(HelpPage::Readme), help + u"/kvclient162/user.htm"_s);
    EXPECT_EQ(HelpPageUrl(HelpPage::News), help + u"/kvclient162/gg.htm"_s);
    EXPECT_EQ(AccountQueryUrl(), u"http://"_s + QString::fromUtf8(build::kAccountQueryHost) +
                                     u"/sysadmin/useradmin/"_s);
    EXPECT_EQ(MainBannerUrl(u"10.1.2.3:81"_s), u"http://10.1.2.3:81/qxclient25/maintop.htm"_s);
    EXPECT_EQ(MainNewsUrl(u"host"_s), u"http://host/qxclient25/news.htm"_s);
}

TEST(MainWindowTexts, RandomDigitsAreDecimal)
{
    QSet<QChar> seen;
    // 50 rounds of 16 digits each; ASSERT stops at the first string of the wrong length or with a
    // non-digit and prints that string.
    for (int round = 0; round < 50; ++round) {
        const QString digits = RandomDigits(16);
        ASSERT_EQ(digits.size(), 16);
        for (QChar c : digits) {
            ASSERT_TRUE(c >= u'0' && c <= u'9') << digits.toStdString();
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 10); // 800 draws reach every digit
    // Asking for zero digits gives an empty string.
    EXPECT_EQ(RandomDigits(0), QString());
}

} // namespace
} // namespace voltari
