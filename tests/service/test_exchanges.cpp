// Real exchanges with the reference back end on loopback ports.
#include "service/credentials.h"
#include "service/endpoints.h"
#include "service/exchange.h"
#include "service/linelist.h"
#include "shell/pas_comm.h"
#include "support/backendprocess.h"
#include "textweb/MYString.h"
#include "textweb/httpclient.h"
#include "textweb/inidocument.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// The back end's data file, found in the fixtures directory that the build defines. The
// large-catalogue tests copy it as the base for their own data.
const QString kFixture = QStringLiteral(VOLTARI_TEST_FIXTURES "/service.json");
// Paths that fault switches point at, so that one page can be made to fail while the others keep
// working.
const QString kNetCheckPath = u"/sysadmin/useradmin/netcheckqx25.php"_s;
const QString kUserCheckPath = u"/sysadmin/useradmin/usercheckqx25.php"_s;

// Starts one back end for the whole suite. Before each test it resets that back end and clears the
// process-wide session, so a fault set in one test does not carry into the next.
class Exchanges : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        backend = new test::BackendProcess;
        QString error;
        // If the back end fails to start, suite set-up is aborted and its error text is printed.
        ASSERT_TRUE(backend->start(kFixture, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(backend, nullptr);
        ASSERT_TRUE(backend->reset());
        // The session is cleared both before and after each test, because the catalogue and
        // refresh tests write into it.
        ResetSession();
    }
    void TearDown() override { ResetSession(); }

    // Posts the user name and password as form fields to the given host's user check page, using
    // that endpoint's own read time-out. Language 1 picks the plain page.
    static PostResult userCheck(const QString &host, const QString &user, const QString &pass,
                                int language = 1)
    {
        return PostForm(ServiceUrl(host, Endpoint::UserCheck, language),
                        {{u"UserID"_s, user}, {u"Upassword"_s, pass}},
                        endpointInfo(Endpoint::UserCheck).readTimeoutMs);
    }

    static QString lineList(const QString &user, const QString &pass, int language, bool refresh)
    {
        // The line list is requested with the view key derived from the user and password, never
        // the password itself, and always from the check host.
        const LoginHashes h = ComputeLoginHashes(user, pass);
        return FetchUrlText(LineListUrl(backend->checkHost(), h.viewKey, user, language, refresh));
    }

    static inline test::BackendProcess *backend = nullptr;
};

TEST_F(Exchanges, NodeInformationNamesTheServiceHosts)
{
    // Fetches the node page and splits it on "|". The part of the first field before "-" must be
    // the loopback address, and the third field must name the check host the back end was started
    // with.
    const auto f = NewStrings();
    f->FetchUrl(ServiceUrl(backend->checkHost(), Endpoint::NetCheck, 1), true);
    const auto fields = f->Split5(u"|"_s);
    EXPECT_EQ(fields[0].section(u'-', 0, 0), u"127.0.0.1"_s);
    EXPECT_EQ(fields[1], u"2.5-1"_s);
    EXPECT_EQ(fields[2], backend->checkHost());
    EXPECT_EQ(fields[4], u"2"_s);
}

TEST_F(Exchanges, NodeInformationComesFromTheFallbackWhenTheCheckHostIsDown)
{
    // Once the check host's node page is down, a GET there gives empty text while the fallback
    // host still answers, which is what a caller's fallback depends on.
    ASSERT_TRUE(backend->setFault(u"check"_s, kNetCheckPath, u"down"_s));
    EXPECT_TRUE(FetchUrlText(ServiceUrl(backend->checkHost(), Endpoint::NetCheck, 1)).isEmpty());
    EXPECT_FALSE(FetchUrlText(ServiceUrl(backend->fallbackHost(), Endpoint::NetCheck, 1)).isEmpty());
}

TEST_F(Exchanges, UserCheckReplyKinds)
{
    struct Case {
        const char16_t *user;
        const char16_t *pass;
        ReplyKind kind;
    };
    // A wrong password, an unknown user and an empty user all come back as Error. The last row
    // passes only if the characters that need form encoding reach the back end unchanged.
    const Case cases[] = {
        {u"demo", u"demo123", ReplyKind::Payload},
        {u"demo", u"wrong", ReplyKind::Error},
        {u"nobody", u"demo123", ReplyKind::Error},
        {u"", u"demo123", ReplyKind::Error},
        {u"expired", u"expired123", ReplyKind::Expire},
        {u"usedup", u"usedup123", ReplyKind::UseUp},
        {u"a&b=c #张 三", u"p&w=d #密", ReplyKind::Payload},
    };
    for (const Case &c : cases) {
        const PostResult r = userCheck(backend->checkHost(), QString::fromUtf16(c.user),
                                       QString::fromUtf16(c.pass));
        // Each exchange must finish at the transport level, whatever the reply means.
        EXPECT_TRUE(r.ok) << QString::fromUtf16(c.user).toStdString();
        EXPECT_EQ(ClassifyReply(r.reply), c.kind)
            << QString::fromUtf16(c.user).toStdString() << " -> " << r.reply.toStdString();
    }
}

TEST_F(Exchanges, FailedPostIsNotAnEmptyReply)
{
    // The "empty" fault gives a reply with no text that still counts as ok, so it is classed as
    // Empty. "status500" and "down" make the post itself fail, and "body" replaces the reply text.
    ASSERT_TRUE(backend->setFault(u"check"_s, kUserCheckPath, u"empty"_s));
    PostResult r = userCheck(backend->checkHost(), u"demo"_s, u"demo123"_s);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(ClassifyReply(r.reply), ReplyKind::Empty);

    ASSERT_TRUE(backend->setFault(u"check"_s, kUserCheckPath, u"status500"_s));
    r = userCheck(backend->checkHost(), u"demo"_s, u"demo123"_s);
    EXPECT_FALSE(r.ok);

    ASSERT_TRUE(backend->setFault(u"check"_s, kUserCheckPath, u"down"_s));
    EXPECT_FALSE(userCheck(backend->checkHost(), u"demo"_s, u"demo123"_s).ok);
    // The other host still answers: the caller's retry has somewhere to go.
    EXPECT_TRUE(userCheck(backend->fallbackHost(), u"demo"_s, u"demo123"_s).ok);

    // "error" followed by a line break is not the exact token, so it is classed as Payload rather
    // than Error.
    ASSERT_TRUE(backend->setFault(u"check"_s, kUserCheckPath, u"body"_s, 0, u"error\r\n"_s));
    r = userCheck(backend->checkHost(), u"demo"_s, u"demo123"_s);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(ClassifyReply(r.reply), ReplyKind::Payload);
}

TEST_F(Exchanges, GetOfAFailingPageIsEmpty)
{
    // PostForm reports failure through ok, but FetchUrlText only returns text, so a failing page
    // shows up as empty text.
    ASSERT_TRUE(backend->setFault(u"check"_s, kNetCheckPath, u"status500"_s));
    EXPECT_TRUE(FetchUrlText(ServiceUrl(backend->checkHost(), Endpoint::NetCheck, 1)).isEmpty());
}

TEST_F(Exchanges, SlowRepliesMeetTheReadTimeOuts)
{
    struct Case {
        Endpoint endpoint;
        int delayMs;
        bool ok;
    };
    // Each row places the delay on one side of the endpoint's read time-out. A 3000 ms delay
    // exceeds the 2000 ms limits. The address check's 4000 ms limit covers 3000 ms but not 5500
    // ms.
    const Case cases[] = {
        {Endpoint::UserCheck, 3000, false},  // 2000 ms read time-out
        {Endpoint::DateCheck, 3000, false},  // 2000 ms
        {Endpoint::DateCheck, 1000, true},
        {Endpoint::IpCheck, 3000, true},     // 4000 ms read time-out
        {Endpoint::IpCheck, 5500, false},
    };
    // One set of fields is sent to all three pages, because only the timing is checked, not the
    // meaning of the reply.
    const FormFields fields = {{u"UserID"_s, u"demo"_s},   {u"Upassword"_s, u"demo123"_s},
                               {u"serverip"_s, u"127.0.1.1"_s}, {u"username"_s, u"demo"_s},
                               {u"checkcode"_s, u"0"_s}};
    for (const Case &c : cases) {
        // The service path joined with the plain-language page name, matching the page that
        // ServiceUrl with language 1 requests.
        const QString path = QString::fromUtf16(kServicePath) + PageName(c.endpoint, 1);
        ASSERT_TRUE(backend->setFault(u"check"_s, path, u"slow"_s, c.delayMs));
        const int timeout = endpointInfo(c.endpoint).readTimeoutMs;
        QElapsedTimer clock;
        clock.start();
        const PostResult r =
            PostForm(ServiceUrl(backend->checkHost(), c.endpoint, 1), fields, timeout);
        const qint64 elapsed = clock.elapsed();
        EXPECT_EQ(r.ok, c.ok) << path.toStdString() << " delay " << c.delayMs;
        // A timed-out call must have waited about the full time-out (100 ms of slack) and returned
        // well before the delayed reply. For a 2000 ms time-out and a 3000 ms delay, that means
        // between 1900 and 5000 ms.
        if (!c.ok) {
            EXPECT_GE(elapsed, timeout - 100);
            EXPECT_LT(elapsed, c.delayMs + 2000);
        }
    }
}

TEST_F(Exchanges, LineListLoadsIntoTheCatalogueInReplyOrder)
{
    const QString reply = lineList(u"demo"_s, u"demo123"_s, 1, false);
    ASSERT_FALSE(reply.isEmpty());
    // Loading also installs the document as the session's catalogue, and the next line checks that
    // the session holds exactly what was returned.
    const auto doc = LoadLineCatalogue(reply);
    EXPECT_EQ(Session().LineCatalogue, doc);
    // Sections and keys come back in the order of the reply, not sorted.
    EXPECT_EQ(doc->sections(), (QStringList{u"华东电信"_s, u"海外线路"_s}));
    EXPECT_EQ(doc->keys(u"华东电信"_s), (QStringList{u"上海01"_s, u"上海02"_s, u"杭州03"_s}));

    const LineRecord first = SplitLineRecord(doc->value(u"华东电信"_s, u"上海01"_s));
    EXPECT_EQ(first.serverAddress(), u"127.0.1.1"_s);
    EXPECT_EQ(first.onlineRate, u"35%"_s);
    EXPECT_TRUE(first.supportsL2tp());
    EXPECT_EQ(first.markNumber, u"1"_s);

    // An empty online rate is dropped by the split: the flag moves into its place.
    const LineRecord second = SplitLineRecord(doc->value(u"华东电信"_s, u"上海02"_s));
    EXPECT_EQ(second.serverAddress(), u"127.0.1.2"_s);
    EXPECT_EQ(second.onlineRate, u"0"_s);
    EXPECT_EQ(second.l2tpFlag, u"5"_s);

    // The third line's server is a host name rather than an address, and serverAddress returns it
    // as it stands.
    EXPECT_EQ(SplitLineRecord(doc->value(u"华东电信"_s, u"杭州03"_s)).serverAddress(),
              u"gone.voltari.invalid"_s);
}

TEST_F(Exchanges, LineListFollowsTheLanguage)
{
    // Language 2 gives English section names and language 3 the traditional variant. For the
    // latter only the number of sections is checked.
    const auto english = IniDocument::parse(lineList(u"demo"_s, u"demo123"_s, 2, false));
    EXPECT_EQ(english.sections().value(0), u"East China"_s);
    const auto traditional = IniDocument::parse(lineList(u"demo"_s, u"demo123"_s, 3, false));
    EXPECT_EQ(traditional.sections().size(), 2);
}

TEST_F(Exchanges, UserNamesThatNeedEncodingReachTheBackEndUnchanged)
{
    // The same awkward user name and password as in the user check cases must still fetch the
    // normal catalogue.
    const QString reply = lineList(u"a&b=c #张 三"_s, u"p&w=d #密"_s, 1, false);
    EXPECT_TRUE(IniDocument::parse(reply).hasSection(u"华东电信"_s)) << reply.toStdString();
}

TEST_F(Exchanges, RefreshReplacesTheCatalogueOrKeepsItWhenNothingCame)
{
    // RefreshLineCatalogue reads the host, user name and view key from the session, so they are
    // set by hand instead of through a login.
    SessionState &s = Session();
    s.ServiceHost = backend->checkHost();
    s.UserName = u"demo"_s;
    s.ViewKey = ComputeLoginHashes(u"demo"_s, u"demo123"_s).viewKey;

    // A small catalogue is loaded first, so that a successful refresh can be seen to replace it.
    const auto old = LoadLineCatalogue(u"[old]\nx=y\n"_s);
    ASSERT_TRUE(RefreshLineCatalogue());
    EXPECT_NE(s.LineCatalogue, old);
    EXPECT_TRUE(s.LineCatalogue->hasSection(u"海外线路"_s));

    const auto current = s.LineCatalogue;
    ASSERT_TRUE(backend->setFault(u"check"_s, u"/sysadmin/useradmin/flushvpnlistqx25.php"_s,
                                  u"empty"_s));
    // When the refresh page answers with nothing, the refresh reports failure and the session
    // keeps the catalogue it already had.
    EXPECT_FALSE(RefreshLineCatalogue());
    EXPECT_EQ(s.LineCatalogue, current);

    // Resetting clears the fault, so the next failure can only come from the key.
    ASSERT_TRUE(backend->reset());
    s.ViewKey = u"00000000"_s;  // the back end answers a wrong key with nothing
    EXPECT_FALSE(RefreshLineCatalogue());
    EXPECT_EQ(s.LineCatalogue, current);
}

// A catalogue far beyond any fixed row limit, and one beyond the reply cap. Loading such a
// fixture takes the back end a while under the sanitizers.
constexpr int kLargeStartMs = 120000;

// Tests that start their own back end on a generated data file instead of using the shared one.
class LargeCatalogue : public ::testing::Test {
protected:
    // Copies the base fixture and replaces its areas with a single area holding the given number
    // of lines. Each line has a long name, a generated server address and an L2TP flag that
    // alternates between 0 and 1. Returns the path of the file written inside dir.
    static QString writeFixture(const QTemporaryDir &dir, int lines)
    {
        QFile base(kFixture);
        EXPECT_TRUE(base.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(base.readAll()).object();
        QJsonArray rows;
        for (int i = 0; i < lines; ++i)
            rows.append(QJsonObject{{u"name"_s, u"线路-%1-一条相当长的名字用来填满回复"_s.arg(i)},
                                    {u"server"_s, u"127.0.%1.%2"_s.arg(i / 250 % 250).arg(i % 250 + 1)},
                                    {u"rate"_s, u"99%"_s},
                                    {u"l2tp"_s, i % 2},
                                    {u"mark"_s, u"1"_s}});
        root[u"areas"_s] = QJsonArray{QJsonObject{{u"name"_s, u"大区"_s}, {u"lines"_s, rows}}};
        const QString path = dir.filePath(u"large.json"_s);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
        return path;
    }
};

TEST_F(LargeCatalogue, TenThousandLinesAllArrive)
{
    QTemporaryDir dir;
    test::BackendProcess server;
    // No error text is collected here, and the longer start-up limit leaves time to load the large
    // file.
    ASSERT_TRUE(server.start(writeFixture(dir, 10000), nullptr, kLargeStartMs));
    const LoginHashes h = ComputeLoginHashes(u"demo"_s, u"demo123"_s);
    const QString reply =
        FetchUrlText(LineListUrl(server.checkHost(), h.viewKey, u"demo"_s, 1, false));
    const auto doc = LoadLineCatalogue(reply);
    EXPECT_EQ(doc->entryCount(u"大区"_s), 10000);
    EXPECT_EQ(SplitLineRecord(doc->value(u"大区"_s, doc->keys(u"大区"_s).last())).serverAddress(),
              u"127.0.39.250"_s);
    // LoadLineCatalogue stores the catalogue in the session, and this fixture has no SetUp or
    // TearDown to clear it.
    ResetSession();
}

TEST_F(LargeCatalogue, ReplyOverTheCapIsAFailure)
{
    QTemporaryDir dir;
    test::BackendProcess server;
    // Well over 8 MiB of INI text.
    ASSERT_TRUE(server.start(writeFixture(dir, 100000), nullptr, kLargeStartMs));
    const LoginHashes h = ComputeLoginHashes(u"demo"_s, u"demo123"_s);
    const QString url = LineListUrl(server.checkHost(), h.viewKey, u"demo"_s, 1, false);
    // PerformHttp is called directly so the kind of failure can be seen, since FetchUrlText
    // reduces it to empty text.
    HttpRequest request;
    request.url = url;
    EXPECT_EQ(PerformHttp(request).failure, HttpFailure::TooLarge);
    EXPECT_TRUE(FetchUrlText(url).isEmpty());
}

} // namespace
} // namespace voltari
