// The decisions of the status report and the expiry check, without a window.
#include "backend/gbk.h"
#include "buildsettings.h"
#include "service/expirycheck.h"
#include "service/statusreport.h"
#include "textweb/codecs.h"
#include "textweb/httpclient.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Checks, without any window, how the status report and the expiry check turn values and decoded
// replies into form fields, verdicts and the texts shown to the user. StatusReportFields and
// FormBody build the report. JudgeStatusReply and JudgeExpiryReply read the reply text.
// OverLimitView, ExpiryDisconnectView and RemainingDaysBalloon give the texts for a verdict in a
// given language number. The byte cases pass through DecodeReply first, so each one tests decoding
// and judging together. kToken is the build's over-limit token read as Latin-1, and it is the only
// status reply any case expects to act.
const QString kToken = QString::fromLatin1(build::kOverlimitToken);

TEST(StatusReport, EightFieldsInOrderAsText)
{
    StatusReportValues v;
    v.serverIp = u"127.0.1.3"_s;
    v.userPeerIp = u"192.168.1.10"_s;
    v.uniqueId = u"2026121617000012345678"_s;
    v.userName = u"张三"_s;
    // 18446744073709551615 is 2^64-1, the top of an unsigned 64-bit counter: the expected text
    // shows the count is printed in full decimal, neither wrapped nor signed.
    v.bytesSent = 18446744073709551615ull;
    v.bytesReceived = 0;
    v.onlineMs = 218004;
    // The list is compared whole, so the eight names must come in this order, and clientip must be
    // present even though the values leave it empty.
    const FormFields expected = {{u"serverip"_s, u"127.0.1.3"_s},
                                 {u"userpeerip"_s, u"192.168.1.10"_s},
                                 {u"clientip"_s, QString()},
                                 {u"uniqueid"_s, u"2026121617000012345678"_s},
                                 {u"username"_s, u"张三"_s},
                                 {u"xmitdata"_s, u"18446744073709551615"_s},
                                 {u"recvdata"_s, u"0"_s},
                                 {u"onlinetime"_s, u"218004"_s}};
    EXPECT_EQ(StatusReportFields(v), expected);
    // The empty client address is still sent as a field.
    EXPECT_TRUE(FormBody(StatusReportFields(v)).contains("&clientip=&"));
}

TEST(StatusReport, OnlyTheExactTokenActs)
{
    struct Case {
        bool ok;
        QString reply;
        StatusVerdict verdict;
    };
    // Only the exact token on a successful request gives OverLimit. A case change, a trailing LF
    // or CRLF, a leading blank, the first 31 characters, the token twice, empty text or any other
    // word all stay AllWell.
    const Case cases[] = {
        {true, kToken, StatusVerdict::OverLimit},
        {true, kToken.toUpper(), StatusVerdict::AllWell},
        {true, kToken + u"\n"_s, StatusVerdict::AllWell},
        {true, kToken + u"\r\n"_s, StatusVerdict::AllWell},
        {true, u" "_s + kToken, StatusVerdict::AllWell},
        {true, kToken.left(31), StatusVerdict::AllWell},
        {true, kToken + kToken, StatusVerdict::AllWell},
        {true, u"1"_s, StatusVerdict::AllWell},
        {true, QString(), StatusVerdict::AllWell},
        {true, u"error"_s, StatusVerdict::AllWell},
        // A failed request is silent whatever came with it.
        {false, kToken, StatusVerdict::AllWell},
        {false, QString(), StatusVerdict::AllWell},
    };
    // The reply is streamed into the failure message, so a failing case names its own input.
    for (const Case &c : cases)
        EXPECT_EQ(JudgeStatusReply({c.ok, c.reply}), c.verdict) << c.reply.toStdString();
}

// Replies as the client decodes them from bytes: binary, huge, or not in the reply code page.
TEST(StatusReport, BytesThatAreNotTheTokenNeverAct)
{
    // Byte i is the low byte of i*37, which gives 4 KiB of varied data that includes NULs and
    // bytes above 0x7f.
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 37);
    const QByteArray token = QByteArray(build::kOverlimitToken);
    // Each case sits near the token without being it: binary data, 6 MiB of one letter, the token
    // with a trailing NUL, the token behind a UTF-8 byte order mark, the token in base64, and the
    // first 64 bytes of its UTF-16 form.
    const QByteArray cases[] = {
        binary,
        QByteArray(6 * 1024 * 1024, 'a'),
        token + QByteArray(1, '\0'),
        QByteArray("\xef\xbb\xbf") + token, // UTF-8 byte order mark
        QString::fromLatin1(token).toUtf8().toBase64(),
        QByteArray(reinterpret_cast<const char *>(QString::fromLatin1(token).utf16()), 64), // UTF-16
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(JudgeStatusReply({true, DecodeReply(bytes)}), StatusVerdict::AllWell);
    // Control case: the bare token bytes through the same decode do act, so the AllWell results
    // above are not just a decode that never matches.
    EXPECT_EQ(JudgeStatusReply({true, DecodeReply(token)}), StatusVerdict::OverLimit);
}

TEST(StatusReport, OverLimitTextsInEveryLanguage)
{
    struct Case {
        int language;
        QString status;
        QString message;
    };
    const QString simplified = u"您的帐户已经超出在线电脑连接数，请检查以前的连接是否断开"_s;
    // Language numbers 0 and 1 both give the simplified texts, 2 gives English, and 3 gives the
    // simplified texts passed through ToTraditional.
    const Case cases[] = {
        {2, u"Disconnected"_s,
         u"Your account has been beyond the online computer connection number, please check the "
         u"previous connection is disconnected"_s},
        {1, u"已经断开"_s, simplified},
        {0, u"已经断开"_s, simplified},
        {3, ToTraditional(u"已经断开"_s), ToTraditional(simplified)},
    };
    for (const Case &c : cases) {
        const ForcedDisconnectView view = OverLimitView(c.language);
        EXPECT_EQ(view.status, c.status) << c.language;
        EXPECT_EQ(view.message, c.message) << c.language;
    }
    // Proves ToTraditional really changes this message, so the case for language 3 cannot pass by
    // handing back the simplified text.
    EXPECT_NE(OverLimitView(3).message, simplified);
}

TEST(ExpiryCheck, RepliesAndWhatTheyDo)
{
    struct Case {
        QString reply;
        int balloons; // shown on this link so far
        ExpiryVerdict verdict;
        QString days;
    };
    const QString tw = ToTraditional(u"剩余天数"_s);
    // Traced rules: "remaind day:0" with 1 balloon gives a notice, and "remaind day:1" with 2
    // gives Nothing. The key ignores case, may stand inside longer text, and has a Traditional
    // form. Blanks and CRLF around the number are dropped from days.
    const Case cases[] = {
        {u"expire"_s, 0, ExpiryVerdict::Expired, {}},
        {u"useup"_s, 5, ExpiryVerdict::UsedUp, {}},
        {u"error"_s, 2, ExpiryVerdict::AccountError, {}},
        // Tokens are exact.
        {u"Expire"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"expire\n"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"error\r\n"_s, 0, ExpiryVerdict::Nothing, {}},
        // Remaining days: at most 3 gives the notice, twice per link.
        {u"remaind day:3"_s, 0, ExpiryVerdict::DaysNotice, u"3"_s},
        {u"remaind day:4"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"remaind day:0"_s, 1, ExpiryVerdict::DaysNotice, u"0"_s},
        {u"remaind day:1"_s, 2, ExpiryVerdict::Nothing, {}},
        {u"REMAIND DAY:2"_s, 0, ExpiryVerdict::DaysNotice, u"2"_s},
        {u"Your remaind days:2"_s, 0, ExpiryVerdict::DaysNotice, u"2"_s},
        {u"剩余天数:1"_s, 0, ExpiryVerdict::DaysNotice, u"1"_s},
        {tw + u":2"_s, 1, ExpiryVerdict::DaysNotice, u"2"_s},
        {u"剩余天数:25"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"remaind day: 3\r\n"_s, 0, ExpiryVerdict::DaysNotice, u"3"_s},
        // A count that is not a whole number is an unknown reply.
        {u"remaind day:three"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"remaind day:2.5"_s, 0, ExpiryVerdict::Nothing, {}},
        // The number reader stops at a NUL: "0" and then NULs is no number.
        {u"remaind day:0\0\0"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"remaind day:"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"remaind day:99999999999999999999"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"remaind day"_s, 0, ExpiryVerdict::Nothing, {}},
        // Unknown keys and the empty reply.
        {u"days left:1"_s, 0, ExpiryVerdict::Nothing, {}},
        {u"1"_s, 0, ExpiryVerdict::Nothing, {}},
        {QString(), 0, ExpiryVerdict::Nothing, {}},
    };
    for (const Case &c : cases) {
        // Both the verdict and the days text are checked, so a notice must also carry the trimmed
        // count.
        const ExpiryDecision d = JudgeExpiryReply(c.reply, c.balloons);
        EXPECT_EQ(d.verdict, c.verdict) << c.reply.toStdString();
        EXPECT_EQ(d.days, c.days) << c.reply.toStdString();
    }
}

TEST(ExpiryCheck, BytesInAnotherCodePageOrBinaryNeverAct)
{
    // Byte i is the low byte of i*131+7, which gives 8 KiB of binary data with no readable reply
    // inside.
    QByteArray binary(8192, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 131 + 7);
    // Every case fails in a different way: non-text bytes, 6 MiB of colons, the right reply in the
    // wrong code page, base64, "expire" with a NUL after it, and a key followed by two high bytes.
    const QByteArray cases[] = {
        binary,
        QByteArray(6 * 1024 * 1024, ':'),
        QString(u"剩余天数:1"_s).toUtf8(),       // UTF-8 where GBK was expected
        QByteArray("expire").toBase64(),
        QByteArray("expire\0", 7),
        QByteArray("remaind day:\xff\xfe"),
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(JudgeExpiryReply(DecodeReply(bytes), 0).verdict, ExpiryVerdict::Nothing);
    // The same reply in the reply code page is read.
    EXPECT_EQ(JudgeExpiryReply(DecodeReply(backend::EncodeReply(u"剩余天数:1"_s)), 0).verdict,
              ExpiryVerdict::DaysNotice);
}

TEST(ExpiryCheck, TextsInEveryLanguage)
{
    struct Case {
        ExpiryVerdict verdict;
        QString english;
        QString simplified;
    };
    const Case cases[] = {
        {ExpiryVerdict::Expired, u"This account has expired, please recharge in time to use"_s,
         u"此帐户已过期，请及时充值后才能使用此功能"_s},
        {ExpiryVerdict::UsedUp,
         u"This account free test time has run out, please register normal account"_s,
         u"此帐户免费测试时间已经用完，请注册正式帐户"_s},
        {ExpiryVerdict::AccountError,
         u"This account  exist error, please contact customer service"_s,
         u"此帐户存在错误，请联系客服人员"_s},
    };
    for (const Case &c : cases) {
        // Language 2 gives the English message and status. Language 1 gives the simplified pair.
        // Language 3 gives the simplified message made Traditional.
        EXPECT_EQ(ExpiryDisconnectView(c.verdict, 2).message, c.english);
        EXPECT_EQ(ExpiryDisconnectView(c.verdict, 2).status, u"Disconnected"_s);
        EXPECT_EQ(ExpiryDisconnectView(c.verdict, 1).message, c.simplified);
        EXPECT_EQ(ExpiryDisconnectView(c.verdict, 1).status, u"已经断开"_s);
        EXPECT_EQ(ExpiryDisconnectView(c.verdict, 3).message, ToTraditional(c.simplified));
    }

    // The days text is put into the balloon as given: "3" in English yields "...remaind
    // day:3day...". Language 3 gives the simplified balloon text made Traditional.
    const ExpiryBalloon en = RemainingDaysBalloon(u"3"_s, 2);
    EXPECT_EQ(en.title, u"Expired prompt"_s);
    EXPECT_EQ(en.text, u"Your Account remaind day:3day,please top up in time"_s);
    const ExpiryBalloon zh = RemainingDaysBalloon(u"2"_s, 1);
    EXPECT_EQ(zh.title, u"过期提醒"_s);
    EXPECT_EQ(zh.text, u"您的帐户剩余天数为2天，请及时充值"_s);
    EXPECT_EQ(RemainingDaysBalloon(u"2"_s, 3).text, ToTraditional(zh.text));
}

} // namespace
} // namespace voltari
