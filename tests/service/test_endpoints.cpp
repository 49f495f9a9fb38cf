/*
 * Checks the helpers that build service addresses and read replies, without any network. It covers
 * page names chosen by language code, the HTTP method and read time-out of each endpoint, full
 * service and line-list URLs, how whole reply texts are classed, and how comma-separated line
 * records are split into fields. Each test runs a table of inputs and expected outputs through a
 * single helper.
 */
#include "service/endpoints.h"
#include "service/exchange.h"
#include "service/linelist.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

TEST(Endpoints, PageVariantsFollowTheLanguage)
{
    struct Case {
        Endpoint endpoint;
        int code;
        const char16_t *page;
    };
    // For endpoints with language variants, codes 0 and 1 give the plain page, 2 adds "_en" and 3
    // adds "_tw". For example, UserCheck with code 2 gives usercheckqx25_en.php.
    const Case cases[] = {
        {Endpoint::UserCheck, 0, u"usercheckqx25.php"},
        {Endpoint::UserCheck, 1, u"usercheckqx25.php"},
        {Endpoint::UserCheck, 2, u"usercheckqx25_en.php"},
        {Endpoint::UserCheck, 3, u"usercheckqx25_tw.php"},
        {Endpoint::VpnList, 2, u"vpnlistqx25_en.php"},
        {Endpoint::FlushVpnList, 3, u"flushvpnlistqx25_tw.php"},
        {Endpoint::RouteList, 2, u"routelistqx25_en.php"},
        {Endpoint::DateCheck, 3, u"datecheckqx25_tw.php"},
        // Pages without variants never change.
        {Endpoint::NetCheck, 2, u"netcheckqx25.php"},
        {Endpoint::StatusCheck, 3, u"statuscheckqx25.php"},
        {Endpoint::IpCheck, 2, u"ipcheckqx25.php"},
        {Endpoint::Register, 3, u"user_self_new_saveqx25.php"},
        {Endpoint::Recharge, 2, u"reckon_new_saveqx25.php"},
        {Endpoint::PasswordChange, 3, u"mypass_saveqx25.php"},
    };
    // The endpoint number and code are streamed so that a failing row can be told apart from the
    // others.
    for (const Case &c : cases)
        EXPECT_EQ(PageName(c.endpoint, c.code), QString::fromUtf16(c.page))
            << int(c.endpoint) << " " << c.code;
}

TEST(Endpoints, MethodsAndTimeouts)
{
    EXPECT_FALSE(endpointInfo(Endpoint::NetCheck).post);
    // Read time-outs are in milliseconds. The slow-reply exchange test uses these same figures to
    // choose delays on either side of each limit.
    EXPECT_EQ(endpointInfo(Endpoint::UserCheck).readTimeoutMs, 2000);
    EXPECT_EQ(endpointInfo(Endpoint::IpCheck).readTimeoutMs, 4000);
    EXPECT_EQ(endpointInfo(Endpoint::StatusCheck).readTimeoutMs, 2000);
    EXPECT_TRUE(endpointInfo(Endpoint::Register).post);
}

TEST(Endpoints, ServiceUrlKeepsTheHostAsGiven)
{
    EXPECT_EQ(ServiceUrl(u"10.1.2.3:7000"_s, Endpoint::NetCheck, 1),
              u"http://10.1.2.3:7000/sysadmin/useradmin/netcheckqx25.php"_s);
    EXPECT_EQ(ServiceUrl(u"vpn.example.invalid"_s, Endpoint::UserCheck, 2),
              u"http://vpn.example.invalid/sysadmin/useradmin/usercheckqx25_en.php"_s);
}

TEST(Endpoints, LineListUrlHasTheDoubledAmpersand)
{
    // The user name is trimmed (" alice " becomes "alice") and the view key goes in unchanged. The
    // refresh flag switches vpnlist to flushvpnlist, and language 3 adds the "_tw" suffix to that
    // page too.
    EXPECT_EQ(LineListUrl(u"h:1"_s, u"0a1b2c3d"_s, u" alice "_s, 1, false),
              u"http://h:1/sysadmin/useradmin/vpnlistqx25.php?viewstr=0a1b2c3d&&viewuser=alice"_s);
    EXPECT_EQ(LineListUrl(u"h:1"_s, u"0a1b2c3d"_s, u"bob"_s, 3, true),
              u"http://h:1/sysadmin/useradmin/flushvpnlistqx25_tw.php?viewstr=0a1b2c3d&&viewuser=bob"_s);
}

TEST(Endpoints, UserNamesThatNeedEncodingSurviveTheQuery)
{
    // These names hold characters that mean something inside a query or fragment, a space, and
    // non-ASCII text.
    const QString names[] = {u"a&b=c#d"_s, u"张 三"_s, u"x+y%z"_s, u"?/;"_s};
    for (const QString &name : names) {
        const QUrl url(LineListUrl(u"h"_s, u"k"_s, name, 1, false));
        ASSERT_TRUE(url.isValid());
        EXPECT_TRUE(url.fragment().isEmpty()) << name.toStdString();
        // A form-style reader splits on "&" and decodes each value.
        const QString query = url.query(QUrl::FullyEncoded);
        // 11 is the length of "&&viewuser=", so the user's value starts right after it.
        const qsizetype at = query.indexOf(u"&&viewuser="_s);
        ASSERT_GE(at, 0);
        const QString encoded = query.mid(at + 11);
        // If the value holds no bare "&", a form-style reader cannot split the name into extra
        // parameters. Percent-decoding the value must give the original name back.
        EXPECT_FALSE(encoded.contains(u'&'));
        EXPECT_EQ(QUrl::fromPercentEncoding(encoded.toLatin1()), name);
    }
}

TEST(Endpoints, AccountUrlsAfterLogin)
{
    // All four account URLs are built from the host alone under the same service path.
    const AccountUrls urls = AccountUrlsFor(u"127.0.0.1:8000"_s);
    EXPECT_EQ(urls.registerUrl, u"http://127.0.0.1:8000/sysadmin/useradmin/user_self_new_saveqx25.php"_s);
    EXPECT_EQ(urls.rechargeUrl, u"http://127.0.0.1:8000/sysadmin/useradmin/reckon_new_saveqx25.php"_s);
    EXPECT_EQ(urls.passwordUrl, u"http://127.0.0.1:8000/sysadmin/useradmin/mypass_saveqx25.php"_s);
    EXPECT_EQ(urls.accountPagesUrl, u"http://127.0.0.1:8000/sysadmin/useradmin/"_s);
}

TEST(Replies, KindsAreExactWholeReplyTokens)
{
    struct Case {
        const char16_t *reply;
        ReplyKind kind;
    };
    // Only the exact lowercase tokens, with nothing around them, get their own kind, and the empty
    // string is Empty. A case change, a leading space or a trailing line break turns the reply
    // into Payload.
    const Case cases[] = {
        {u"", ReplyKind::Empty},          {u"error", ReplyKind::Error},
        {u"expire", ReplyKind::Expire},   {u"useup", ReplyKind::UseUp},
        {u"ok", ReplyKind::Ok},           {u"error\r\n", ReplyKind::Payload},
        {u"Error", ReplyKind::Payload},   {u" ok", ReplyKind::Payload},
        {u"OK", ReplyKind::Payload},      {u"剩余天数: 25", ReplyKind::Payload},
        {u"1", ReplyKind::Payload},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyReply(QString::fromUtf16(c.reply)), c.kind)
            << QString::fromUtf16(c.reply).toStdString();
}

TEST(LineRecords, FieldsByPosition)
{
    struct Case {
        const char16_t *record;
        const char16_t *rate;
        const char16_t *flag;
        const char16_t *mark;
        bool l2tp;
    };
    // After the address, fields are read by position as rate, L2TP flag and mark number, and extra
    // fields are ignored. supportsL2tp is true for a flag of "1", even with spaces around it, and
    // false for "0" or "2".
    const Case cases[] = {
        {u"ADDR,98%,1,3", u"98%", u"1", u"3", true},
        {u"ADDR,98%,0,1,extra,more", u"98%", u"0", u"1", false},
        // An empty online rate is dropped: the flag moves up into its place.
        {u"ADDR,,1,5", u"1", u"5", u"", false},
        {u"ADDR,50%", u"50%", u"", u"", false},
        {u"ADDR,50%,", u"50%", u"", u"", false},
        {u"ADDR,1%,2,4", u"1%", u"2", u"4", false},
        {u"ADDR,1%, 1 ,4", u"1%", u" 1 ", u"4", true},
    };
    for (const Case &c : cases) {
        const LineRecord r = SplitLineRecord(QString::fromUtf16(c.record));
        // The first field is kept as the scrambled address in every row of the table.
        EXPECT_EQ(r.scrambledAddress, u"ADDR"_s);
        EXPECT_EQ(r.onlineRate, QString::fromUtf16(c.rate)) << QString::fromUtf16(c.record).toStdString();
        EXPECT_EQ(r.l2tpFlag, QString::fromUtf16(c.flag));
        EXPECT_EQ(r.markNumber, QString::fromUtf16(c.mark));
        EXPECT_EQ(r.supportsL2tp(), c.l2tp);
    }
}

} // namespace
} // namespace voltari
