// Node information, line list, route list, dial credentials and the status report,
// read back the way the client reads them.
#include "backend/backend.h"
#include "backend/obscure.h"

#include "backendtest.h"
#include "buildsettings.h"
#include "textweb/MYString.h"
#include "textweb/codecs.h"
#include "textweb/inidocument.h"

#include <gtest/gtest.h>

namespace voltari::backend {
namespace {

// Builds a QString from a UTF-16 literal so the Chinese area and line names compare exactly.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Each test gets a freshly loaded small fixture through SetUp.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override { backend.reset(test::smallFixture()); }
    Backend backend;
};

// The reply splits on "|" into five pieces. The first is the two address arguments, joined by "-"
// in the order they were passed. Next come the version and update mode, joined by "-". The third
// is the host:port of the port role that was asked for. Then comes the news URL, in parentheses,
// on the fallback host. Last is the route-list flag.
TEST_F(Catalogue, NodeInfoNamesTheHostOfEachPort)
{
    const QString viaCheck = backend.nodeInfo(PortRole::Check, s(u"127.0.0.9"), s(u"127.0.0.1"));
    const QStringList f = SplitPieces(viaCheck, s(u"|"), 5);
    ASSERT_EQ(f.size(), 5);
    EXPECT_EQ(SplitPieces(f[0], s(u"-")), QStringList({s(u"127.0.0.9"), s(u"127.0.0.1")}));
    EXPECT_EQ(SplitPieces(f[1], s(u"-")), QStringList({s(u"2.5"), s(u"1")}));
    EXPECT_EQ(f[2], test::kCheck);
    EXPECT_EQ(f[3], s(u"(http://127.0.0.1:17000/qxclient25/news.htm)"));
    EXPECT_EQ(f[4], s(u"2"));

    // Asking through the fallback role changes only the third piece.
    const QString viaFallback =
        backend.nodeInfo(PortRole::Fallback, s(u"127.0.0.9"), s(u"127.0.0.1"));
    EXPECT_EQ(SplitPieces(viaFallback, s(u"|"), 5).value(2), test::kFallback);
}

// Node fields set in the fixture replace both address arguments and the default version, update
// mode and route-list flag.
TEST_F(Catalogue, NodeInfoOverrides)
{
    Fixture f = test::smallFixture();
    f.node.clientIp = s(u"203.0.113.7");
    f.node.serviceIp = s(u"198.51.100.2");
    f.node.serverVersion = s(u"2.6");
    f.node.updateMode = s(u"3");
    f.node.routeListOffered = s(u"1");
    backend.reset(f);
    const QString reply = backend.nodeInfo(PortRole::Check, s(u"127.0.0.1"), s(u"127.0.0.1"));
    EXPECT_TRUE(reply.startsWith(s(u"203.0.113.7-198.51.100.2|2.6-3|"))) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith(s(u"|1")));
}

// The list appears only for a view key made from the same user's name and password. The key is
// compared case-sensitively, so an upper-cased key fails. A key made for demo gives nothing for
// family, and an empty key or an unknown user also yields empty text rather than an error token.
TEST_F(Catalogue, LineListNeedsTheViewKeyOfTheAccount)
{
    const QString key = ViewKey(s(u"demo"), s(u"demo123"));
    EXPECT_FALSE(backend.lineList(Variant::Plain, key, s(u"demo")).isEmpty());
    EXPECT_TRUE(backend.lineList(Variant::Plain, key, s(u"family")).isEmpty());
    EXPECT_TRUE(backend.lineList(Variant::Plain, key.toUpper(), s(u"demo")).isEmpty());
    EXPECT_TRUE(backend.lineList(Variant::Plain, QString(), s(u"demo")).isEmpty());
    EXPECT_TRUE(backend.lineList(Variant::Plain, key, s(u"nobody")).isEmpty());
    EXPECT_FALSE(
        backend.lineList(Variant::Plain, ViewKey(s(u"张三"), s(u"zhangsan123")), s(u"张三"))
            .isEmpty());
}

// Equal counts of CR LF and LF mean every line feed is preceded by a carriage return.
TEST_F(Catalogue, LineListIsIniTextTheClientReads)
{
    const QString text =
        backend.lineList(Variant::Plain, ViewKey(s(u"demo"), s(u"demo123")), s(u"demo"));
    EXPECT_EQ(text.count(s(u"\r\n")), text.count(QLatin1Char('\n')));

    // The list is read back through IniDocument. Sections come in catalogue order, and each line
    // of an area is one key.
    const IniDocument ini = IniDocument::parse(text);
    ASSERT_EQ(ini.sections(), QStringList({s(u"华东电信"), s(u"海外线路")}));
    EXPECT_EQ(ini.keys(s(u"华东电信")), QStringList({s(u"上海01"), s(u"上海02"), s(u"杭州03")}));
    EXPECT_EQ(ini.entryCount(s(u"海外线路")), 5);

    struct Case {
        QString area, line, server, rate, l2tp, mark;
    };
    // Each value holds four comma-separated fields: the encoded server, the online rate, the l2tp
    // flag and the mark. A line without a mark leaves the last field empty.
    const Case cases[] = {
        {s(u"华东电信"), s(u"上海01"), s(u"127.0.1.1"), s(u"35%"), s(u"1"), s(u"1")},
        {s(u"华东电信"), s(u"杭州03"), s(u"127.0.1.3"), s(u"80%"), s(u"1"), s(u"2")},
        {s(u"海外线路"), s(u"Tokyo-02"), s(u"127.0.1.12"), s(u"12%"), s(u"1"), s(u"8")},
        {s(u"海外线路"), s(u"No mark"), s(u"dead.voltari.invalid"), s(u"0%"), s(u"0"), QString()},
    };
    for (const Case &c : cases) {
        const QString record = ini.value(c.area, c.line);
        const QStringList fields = SplitPieces(record, s(u","), 5);
        // ASSERT stops the row before fields[0..3] are indexed when the record has a different
        // shape.
        ASSERT_EQ(fields.size(), 4) << record.toStdString();
        EXPECT_EQ(LayeredDecodeB(fields[0]), c.server);
        EXPECT_EQ(fields[1], c.rate);
        EXPECT_EQ(fields[2], c.l2tp);
        EXPECT_EQ(fields[3], c.mark);
    }
    // An empty online rate leaves two commas in a row, as the catalogue allows.
    const QString noRate = ini.value(s(u"华东电信"), s(u"上海02"));
    EXPECT_TRUE(noRate.endsWith(s(u",,0,5"))) << noRate.toStdString();
}

// Area and line names switch to English where the fixture gives one. 杭州03 keeps its Chinese name,
// so a line without an English name falls back to it.
TEST_F(Catalogue, EnglishLineListUsesEnglishNames)
{
    const IniDocument ini = IniDocument::parse(
        backend.lineList(Variant::En, ViewKey(s(u"demo"), s(u"demo123")), s(u"demo")));
    EXPECT_EQ(ini.sections(), QStringList({s(u"East China"), s(u"Overseas")}));
    EXPECT_EQ(ini.keys(s(u"East China")),
              QStringList({s(u"Shanghai 01"), s(u"Shanghai 02"), s(u"杭州03")}));
}

// The first section is the global mode and has no entries. Tw keeps the same section names as
// Plain. Each network is given as "address|mask".
TEST_F(Catalogue, RouteListStartsWithTheGlobalMode)
{
    struct Case {
        Variant variant;
        QStringList sections;
    };
    const Case cases[] = {
        {Variant::Plain, {s(u"全局加速"), s(u"海外加速"), s(u"游戏加速")}},
        {Variant::Tw, {s(u"全局加速"), s(u"海外加速"), s(u"游戏加速")}},
        {Variant::En, {s(u"global"), s(u"Overseas"), s(u"Gaming")}},
    };
    for (const Case &c : cases) {
        const IniDocument ini = IniDocument::parse(backend.routeList(c.variant));
        EXPECT_EQ(ini.sections(), c.sections);
        EXPECT_EQ(ini.entryCount(c.sections[0]), 0);
        const QString mode = c.sections[1];
        // The assertion guards the two index lookups that follow.
        ASSERT_EQ(ini.keys(mode).size(), 2);
        EXPECT_EQ(ini.value(mode, ini.keys(mode)[0]), s(u"10.0.0.0|255.0.0.0"));
        EXPECT_EQ(ini.value(mode, ini.keys(mode)[1]), s(u"172.16.0.0|255.240.0.0"));
    }
}

// What the dial sequence makes of a credential reply.
struct DialCredentials {
    QString user;
    QString password;
    bool accountCredentials = false;
};

// Tries the reply forms in turn. An exact account token gives the account's own name and password.
// Otherwise, when the issued separator yields a non-empty second piece, the user is the first
// piece decoded from Base64 twice and the password is LayeredDecodeA of the second piece. Failing
// both, the composite form takes the user from the second piece after its separator, decoded
// twice, and keeps the account password. A reply with no separator, such as "error", gives an
// empty user.
DialCredentials clientReads(const QString &reply, const QString &user, const QString &password)
{
    if (reply == QString::fromLatin1(build::kAccountToken))
        return {user, password, true};
    const QStringList issued = SplitPieces(reply, QString::fromLatin1(build::kSplitIssued), 5);
    if (!issued.value(1).isEmpty())
        return {DecodeBase64Text(DecodeBase64Text(issued.value(0))),
                LayeredDecodeA(issued.value(1)), false};
    const QStringList composite =
        SplitPieces(reply, QString::fromLatin1(build::kSplitComposite), 5);
    return {DecodeBase64Text(DecodeBase64Text(composite.value(1))), password, true};
}

TEST_F(Catalogue, CredentialsByLine)
{
    const QString user = s(u"demo"), password = s(u"demo123");
    const QString code = CheckCode(user, password);
    const QString derived = IssuedFor(test::smallFixture().areas[0].lines[2], user).user;
    struct Case {
        QString server;
        DialCredentials expected;
    };
    const Case cases[] = {
        {s(u"127.0.1.11"), {s(u"tk01user"), s(u"Kq7mW2xZ"), false}},
        {s(u"127.0.1.3"),
         {derived, IssuedFor(test::smallFixture().areas[0].lines[2], user).password, false}},
        {s(u"127.0.1.12"), {s(u"vx8\\demo"), password, true}},
        {s(u"127.0.1.13"), {user, password, true}},
        {s(u"DEAD.voltari.invalid"), {user, password, true}},
        // Refused: no user name comes out, so the client gives up on the line.
        {s(u"127.0.1.14"), {QString(), password, true}},
    };
    for (const Case &c : cases) {
        const QString reply = backend.credentials(c.server, user, password, code);
        const DialCredentials got = clientReads(reply, user, password);
        EXPECT_EQ(got.user, c.expected.user) << c.server.toStdString();
        EXPECT_EQ(got.password, c.expected.password) << c.server.toStdString();
        EXPECT_EQ(got.accountCredentials, c.expected.accountCredentials) << c.server.toStdString();
    }
    EXPECT_TRUE(derived.startsWith(s(u"vt")));
    EXPECT_NE(derived, IssuedFor(test::smallFixture().areas[0].lines[2], s(u"family")).user);
}

// The check code is compared case-sensitively and must come from the same password. A wrong
// password or an unknown server gives "error". An expired account gets "expire" even with a valid
// code.
TEST_F(Catalogue, CredentialRefusals)
{
    const QString user = s(u"demo"), password = s(u"demo123"), line = s(u"127.0.1.11");
    const QString code = CheckCode(user, password);
    EXPECT_EQ(backend.credentials(line, user, password, code.toUpper()), s(u"error"));
    EXPECT_EQ(backend.credentials(line, user, password, CheckCode(user, s(u"x"))), s(u"error"));
    EXPECT_EQ(backend.credentials(line, user, s(u"wrong"), code), s(u"error"));
    EXPECT_EQ(backend.credentials(s(u"127.9.9.9"), user, password, code), s(u"error"));
    EXPECT_EQ(backend.credentials(line, s(u"expired"), s(u"expired123"),
                                  CheckCode(s(u"expired"), s(u"expired123"))),
              s(u"expire"));
    // None of these carries a separator, so the client cannot take a user name from it.
    EXPECT_TRUE(clientReads(s(u"error"), user, password).user.isEmpty());
}

// A non-ASCII user name still passes the check code and receives the issued credentials.
TEST_F(Catalogue, ChineseAccountGetsItsCredentials)
{
    const QString user = s(u"张三"), password = s(u"zhangsan123");
    const QString reply =
        backend.credentials(s(u"127.0.1.11"), user, password, CheckCode(user, password));
    EXPECT_EQ(clientReads(reply, user, password).user, s(u"tk01user"));
}

// The back end reads time only through the lambda, so each test moves the clock by assigning to
// now.
class Sessions : public ::testing::Test {
protected:
    void SetUp() override { backend.reset(test::smallFixture()); }

    QString report(const QString &user, const QString &id)
    {
        return backend.statusReport(user, id);
    }

    std::chrono::steady_clock::time_point now{};
    // now is declared above backend, so it is initialised before the lambda that reads it can be
    // called.
    Backend backend{[this] { return now; }};
    const QString overLimit = QString::fromLatin1(build::kOverlimitToken);
};

// Within 218 s a repeat report from A keeps its session. With a limit of one, B is refused, A goes
// on being accepted, and 张三 counts only its own sessions.
TEST_F(Sessions, OneSessionIsFineASecondIsOverTheLimit)
{
    EXPECT_EQ(report(s(u"demo"), s(u"A")), s(u"1"));
    now += std::chrono::seconds(218);
    EXPECT_EQ(report(s(u"demo"), s(u"A")), s(u"1"));
    EXPECT_EQ(report(s(u"demo"), s(u"B")), overLimit);
    // The first session is untouched by the refusal of the second.
    EXPECT_EQ(report(s(u"demo"), s(u"A")), s(u"1"));
    // Other accounts count their own sessions.
    EXPECT_EQ(report(s(u"张三"), s(u"B")), s(u"1"));
}

// A reports at 0 s. At 435 s A still holds the one slot, so B is refused. At 437 s A has lapsed, B
// takes the slot, and A is now the one over the limit; this fits a session lifetime of 2 × 218 s.
TEST_F(Sessions, ASilentSessionEndsAfterTwoIntervals)
{
    EXPECT_EQ(report(s(u"demo"), s(u"A")), s(u"1"));
    now += std::chrono::seconds(2 * 218 - 1);
    EXPECT_EQ(report(s(u"demo"), s(u"B")), overLimit);
    now += std::chrono::seconds(2);
    EXPECT_EQ(report(s(u"demo"), s(u"B")), s(u"1"));
    EXPECT_EQ(report(s(u"demo"), s(u"A")), overLimit);
}

// family accepts two sessions. The demo loop passes only if accounts[0] is the demo account, whose
// limit of 0 lifts the limit.
TEST_F(Sessions, LimitFollowsTheAccount)
{
    EXPECT_EQ(report(s(u"family"), s(u"A")), s(u"1"));
    EXPECT_EQ(report(s(u"family"), s(u"B")), s(u"1"));
    EXPECT_EQ(report(s(u"family"), s(u"C")), overLimit);

    Fixture f = test::smallFixture();
    f.accounts[0].maxSessions = 0; // no limit
    backend.reset(f);
    for (const char16_t *id : {u"A", u"B", u"C", u"D"})
        EXPECT_EQ(report(s(u"demo"), s(id)), s(u"1"));
}

// report returns true when the session is refused. B's refused report adds nothing, so demo has
// one live session. Ending an unrelated link or an empty key leaves that session alive; ending A's
// own link drops the count to 0 at once, and B is then accepted.
TEST_F(Sessions, AHungUpLinkEndsItsSessionAtOnce)
{
    SessionTracker tracker([this] { return now; });
    const QString link = SessionTracker::linkKey(s(u"127.0.1.3"), s(u"10.77.1.2"));
    EXPECT_FALSE(tracker.report(s(u"demo"), s(u"A"), 1, link));
    EXPECT_TRUE(tracker.report(s(u"demo"), s(u"B"), 1, SessionTracker::linkKey(s(u"127.0.1.3"), {})));
    // Another link, or a report that named none, ends nothing.
    tracker.endLink(SessionTracker::linkKey(s(u"127.0.1.3"), s(u"10.77.1.3")));
    tracker.endLink({});
    EXPECT_EQ(tracker.liveCount(s(u"demo")), 1);
    tracker.endLink(link);
    EXPECT_EQ(tracker.liveCount(s(u"demo")), 0);
    EXPECT_FALSE(tracker.report(s(u"demo"), s(u"B"), 1));
}

// With no limit every report is accepted. The clock moves 1 ms per report so each report has its
// own time. After kMaxTracked + 10 distinct identifiers, the status record still counts only
// kMaxTracked sessions for demo.
TEST_F(Sessions, MadeUpIdentifiersDoNotGrowTheTableWithoutEnd)
{
    Fixture f = test::smallFixture();
    f.accounts[0].maxSessions = 0;
    backend.reset(f);
    const int reports = int(SessionTracker::kMaxTracked) + 10;
    for (int i = 0; i < reports; ++i) {
        now += std::chrono::milliseconds(1);
        EXPECT_EQ(report(s(u"demo"), QString::number(i)), s(u"1"));
    }
    const QJsonObject sessions = backend.statusRecord().value(s(u"sessions")).toObject();
    EXPECT_EQ(sessions.value(s(u"demo")).toInt(), int(SessionTracker::kMaxTracked));
}

// An unknown user gets "error", which the client cannot mistake for the over-limit token.
TEST_F(Sessions, UnknownUserIsNotTheOverLimitToken)
{
    EXPECT_EQ(report(s(u"nobody"), s(u"A")), s(u"error"));
}

} // namespace
} // namespace voltari::backend
