/*
 * Checks the texts shown around a dial: traffic rounded to kilobytes with an elapsed-time clock,
 * dial error and not-started messages, progress and disconnect texts, and the connect balloon. It
 * also checks how raw dial state numbers sort into kinds. As the expected strings show, language 1
 * gives simplified Chinese, 2 gives English and 3 gives traditional Chinese. Messages with several
 * parts join them with a blank line.
 */
#include "dial/dialtexts.h"
#include "dial/rascomponents.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace voltari {
namespace {

struct RoundingCase {
    quint64 bytes;
    quint64 kilobytes;
};

class KilobyteRounding : public ::testing::TestWithParam<RoundingCase> {};

// Bytes are divided by 1000, and an exact half rounds to the even neighbour: 500 gives 0, 1500
// gives 2 and 2500 gives 2. The largest 64-bit value ends in .615 thousand, so it rounds up to
// 18446744073709552 without overflowing.
TEST_P(KilobyteRounding, TiesGoToTheEvenNumber)
{
    EXPECT_EQ(KilobytesRounded(GetParam().bytes), GetParam().kilobytes);
}

INSTANTIATE_TEST_SUITE_P(Table, KilobyteRounding,
                         ::testing::Values(RoundingCase{0, 0}, RoundingCase{499, 0},
                                           RoundingCase{500, 0}, RoundingCase{501, 1},
                                           RoundingCase{1499, 1}, RoundingCase{1500, 2},
                                           RoundingCase{2500, 2}, RoundingCase{3500, 4},
                                           RoundingCase{4500, 4},
                                           RoundingCase{18446744073709551615ULL,
                                                        18446744073709552ULL}));

TEST(TrafficText, ShowsRoundedAmountsAndAClockInEachLanguage)
{
    // One hour, two minutes, three seconds and 999 ms; the clock drops the milliseconds instead of
    // rounding them, so it shows 01:02:03.
    const qint64 elapsed = ((1 * 60 + 2) * 60 + 3) * 1000 + 999;
    EXPECT_EQ(TrafficText(1499, 3500, elapsed, 2), QStringLiteral("Data:1KB/4KB  Time:01:02:03"));
    EXPECT_EQ(TrafficText(1499, 3500, elapsed, 1),
              QStringLiteral("已加速:1KB/4KB  在线时间:01:02:03"));
    // In language 3 the traffic label stays as in simplified Chinese, and only the time label
    // changes.
    EXPECT_EQ(TrafficText(2500, 0, 0, 3), QStringLiteral("已加速:2KB/0KB  在線時間:00:00:00"));
}

TEST(TrafficText, HoursWrapAfterADay)
{
    const qint64 hour = 3600 * 1000;
    // Hours are taken modulo 24: 25 hours and 61 seconds show 01:01:01, and exactly 24 hours shows
    // 00:00:00.
    EXPECT_EQ(ElapsedClock(25 * hour + 61000), QStringLiteral("01:01:01"));
    EXPECT_EQ(ElapsedClock(24 * hour), QStringLiteral("00:00:00"));
}

struct ErrorCase {
    int error;
    const char16_t *english;
    const char16_t *simplified;
};

class DialErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DialErrorText, NamesTheNumberAndItsReason)
{
    const ErrorCase &c = GetParam();
    EXPECT_EQ(DialErrorStatus(c.error, 2), QString::fromUtf16(c.english));
    EXPECT_EQ(DialErrorStatus(c.error, 1), QString::fromUtf16(c.simplified));
}

// Several numbers share one reason, each shown after its own number: 619 and 800, 633 and 756, and
// 720 and 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, DialErrorText,
    ::testing::Values(
        ErrorCase{691, u"Error:691 Username or password cannot be verified",
                  u"错误：691 用户名和密码无法验证"},
        ErrorCase{930, u"Error:930 cannot be authenticated", u"错误：930 服务器无法进行身份验证"},
        ErrorCase{619, u"Error:619 May your network to limit or the line fault",
                  u"错误：619 可能您的网络有限制或此线路存在故障"},
        ErrorCase{800, u"Error:800 May your network to limit or the line fault",
                  u"错误：800 可能您的网络有限制或此线路存在故障"},
        ErrorCase{633, u"Error:633 System fault, please open the client or restart the computer",
                  u"错误：633 系统故障，请重新打开客户端或重新启动电脑"},
        ErrorCase{756, u"Error:756 System fault, please open the client or restart the computer",
                  u"错误：756 系统故障，请重新打开客户端或重新启动电脑"},
        ErrorCase{720, u"Error:720 Unable to connect, please replace the line",
                  u"错误：720 无法连接，请更换线路"},
        ErrorCase{1000, u"Error:1000 Unable to connect, please replace the line",
                  u"错误：1000 无法连接，请更换线路"}));

TEST(DialTexts, MultiPartMessagesAreSeparatedByAnEmptyLine)
{
    // Splitting on "\r\n\r\n" counts the parts: two in the English first-use L2TP message and five
    // in the simplified entry-write failure.
    const QStringList parts = L2tpFirstUseMessage(2).split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1], QStringLiteral("2、If there is a special problem, please restart your computer"));
    EXPECT_EQ(EntryWriteFailedMessage(1).split(QStringLiteral("\r\n\r\n")).size(), 5);
}

TEST(DialTexts, NotStartedNamesTheNumberAndTheServiceText)
{
    // The number and the service text are joined by a dash, and the service text stays as given in
    // every language.
    EXPECT_EQ(DialNotStartedStatus(623, QStringLiteral("no entry"), 2),
              QStringLiteral("Error cole:623-no entry"));
    EXPECT_EQ(DialNotStartedStatus(623, QStringLiteral("no entry"), 1),
              QStringLiteral("错误代码623-no entry"));
}

TEST(DialTexts, ProgressAndDisconnectTexts)
{
    const ProgressTexts english = DialProgressTexts(QStringLiteral("Shanghai 01"), 2);
    EXPECT_EQ(english.panel, QStringLiteral("Connecting...."));
    EXPECT_EQ(english.status, QStringLiteral("Connecting..."));
    EXPECT_EQ(english.line, QStringLiteral("Line:Shanghai 01"));
    const ProgressTexts simplified = DialProgressTexts(QStringLiteral("上海01"), 1);
    EXPECT_EQ(simplified.status, QStringLiteral("正在建立连接"));
    EXPECT_EQ(simplified.line, QStringLiteral("连接线路：上海01"));
    // The user's disconnect keeps its historic spelling.
    EXPECT_EQ(DisconnectedTexts(2).status, QStringLiteral("Disconected"));
    EXPECT_EQ(DisconnectedTexts(3).panel, QStringLiteral("連接已斷開"));
}

TEST(DialTexts, BalloonConvertsEverythingButTheUserName)
{
    // The label and the days text are converted to traditional characters, while the user name
    // passes through unchanged.
    EXPECT_EQ(ConnectBalloonText(QStringLiteral("张三"), QStringLiteral("剩余天数: 8"), 3),
              QStringLiteral("用戶名:张三\n剩余天數: 8"));
    EXPECT_EQ(ConnectBalloonText(QStringLiteral("demo"), QStringLiteral("Days left: 8"), 2),
              QStringLiteral("UserName:demo\nDays left: 8"));
}

TEST(DialState, ReadsTheMonitorsFourKinds)
{
    // Only 8192 and 8193 are the connected and disconnected kinds, and 601 is the only case with
    // no status. 602 and 1000 are both errors, and everything else tested, such as 1001, 4096 and
    // 5, counts as progress.
    EXPECT_EQ(ClassifyDialState(8192), DialStateKind::Connected);
    EXPECT_EQ(ClassifyDialState(8193), DialStateKind::Disconnected);
    EXPECT_EQ(ClassifyDialState(601), DialStateKind::NoStatus);
    EXPECT_EQ(ClassifyDialState(602), DialStateKind::Error);
    EXPECT_EQ(ClassifyDialState(1000), DialStateKind::Error);
    EXPECT_EQ(ClassifyDialState(1001), DialStateKind::Progress);
    EXPECT_EQ(ClassifyDialState(4096), DialStateKind::Progress); // a paused state
    EXPECT_EQ(ClassifyDialState(5), DialStateKind::Progress);
}

} // namespace
} // namespace voltari
