/*
 * Exercises PerformHttp, FormBody, DecodeReply, FetchUrlText and the strings object's FetchUrl
 * against an httplib server on a loopback port. Each fixture test gets its own server, listening
 * on a background thread. Its handlers cover status codes, GBK text, bodies of a chosen size,
 * redirects (to the same server, to ftp, to file, and to itself), a header echo, a form echo, and
 * slow or endless bodies. The atomic stopping flag lets slow handlers give up early, so that stop
 * and join in TearDown do not wait out their delays. The HttpFailures, HttpFormBody,
 * HttpDecodeReply and FetchUrlFailures tests run without the fixture.
 */
#include "textweb/MYString.h"
#include "textweb/httpclient.h"

#include "support/testenv.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace voltari {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// "中文测试" in GBK.
const QByteArray kGbkChinese = QByteArray::fromHex("d6d0cec4b2e2cad4");

// The headers a handler saw, one "Name: value" per line, without the server's own
// REMOTE_ and LOCAL_ entries.
std::string headerLines(const httplib::Request &req)
{
    std::string out;
    // httplib keeps headers in a map ordered by name, so the lines come out sorted, and the
    // expected strings below follow that order.
    for (const auto &[name, value] : req.headers) {
        // rfind with position 0 is a prefix test.
        if (name.rfind("REMOTE_", 0) == 0 || name.rfind("LOCAL_", 0) == 0)
            continue;
        out.append(name).append(": ").append(value).append("\n");
    }
    return out;
}

class LoopbackServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Get("/ok", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("hello", "text/plain");
        });
        // The captured digits become both the status and part of the body; for example,
        // /status/201 answers 201 with "page of status 201".
        server.Get(R"(/status/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("page of status " + std::string(req.matches[1]), "text/html");
        });
        server.Get("/gbk", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(kGbkChinese.toStdString(), "text/plain; charset=gbk");
        });
        // For example, /bytes/1000 sends 1000 'x' characters.
        server.Get(R"(/bytes/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        server.Get("/redirect", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("/ok");
        });
        server.Get("/redirect-ftp", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("ftp://127.0.0.1/x");
        });
        server.Get("/redirect-file", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Get("/loop", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("/loop");
        });
        server.Get("/headers", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(headerLines(req), "text/plain");
        });
        server.Post("/form", [](const httplib::Request &req, httplib::Response &res) {
            std::string out = headerLines(req) + "--\n";
            for (const auto &[name, value] : req.params)
                out.append(name).append("=").append(value).append("\n");
            res.set_content(out, "text/plain");
        });
        server.Get("/sleep", [this](const httplib::Request &, httplib::Response &res) {
            // Sleeps 3 s unless the test is over, so TearDown does not wait for it.
            const auto until = Clock::now() + 3s;
            while (!stopping && Clock::now() < until)
                std::this_thread::sleep_for(20ms);
            res.set_content("late", "text/plain");
        });
        server.Get("/steady", [this](const httplib::Request &, httplib::Response &res) {
            // Seven chunks 300 ms apart: over 1.8 s in all, never 1 s without bytes.
            res.set_chunked_content_provider(
                "text/plain", [this, sent = 0](size_t, httplib::DataSink &sink) mutable {
                    if (sent > 0)
                        std::this_thread::sleep_for(300ms);
                    if (stopping)
                        return false;
                    sink.write("chunk;", 6);
                    if (++sent == 7)
                        sink.done();
                    return true;
                });
        });
        server.Get("/endless", [this](const httplib::Request &, httplib::Response &res) {
            // A byte every 100 ms for as long as the client reads: never idle, never done.
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(100ms);
                // Ends only when the test is stopping or when a write fails once the client has
                // gone away.
                return !stopping && sink.write("x", 1);
            });
        });

        // Binding first fixes the port before any request is built, and listen_after_bind then
        // serves on it in the thread.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // Requests must not race the listener start-up, so this waits up to 10 s for is_running.
        const auto deadline = Clock::now() + 10s;
        while (!server.is_running() && Clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(server.is_running());
    }

    void TearDown() override
    {
        // Set before stop, so that handlers still sleeping or streaming return and the join does
        // not hang.
        stopping = true;
        server.stop();
        if (thread.joinable())
            thread.join();
    }

    QString url(const char *path) const
    {
        return u"http://127.0.0.1:%1%2"_s.arg(port).arg(QLatin1String(path));
    }

    static HttpRequest get(const QString &target)
    {
        HttpRequest r;
        r.url = target;
        r.userAgent = "test-agent";
        return r;
    }

    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int port = 0;
};

// ---- PerformHttp ------------------------------------------------------------------------

using HttpClient = LoopbackServer;

TEST_F(HttpClient, ReturnsStatusAndBody)
{
    const HttpResponse r = PerformHttp(get(url("/ok")));
    EXPECT_EQ(r.failure, HttpFailure::None) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    EXPECT_TRUE(r.ok2xx());
}

TEST_F(HttpClient, ErrorStatusIsNotATransportFailure)
{
    // A 500 reply still counts as a completed transfer; only ok2xx rejects it.
    const HttpResponse r = PerformHttp(get(url("/status/500")));
    EXPECT_TRUE(r.transportOk());
    EXPECT_FALSE(r.ok2xx());
    EXPECT_EQ(r.status, 500);
}

TEST_F(HttpClient, FollowsRedirectsOnTheSameServer)
{
    const HttpResponse r = PerformHttp(get(url("/redirect")));
    EXPECT_EQ(r.failure, HttpFailure::None) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
}

// Redirects leaving http(s), and a redirect to itself, both fail as Redirect and keep no body.
TEST_F(HttpClient, RefusesRedirectsOutsideHttpAndLoops)
{
    for (const char *path : {"/redirect-ftp", "/redirect-file", "/loop"}) {
        SCOPED_TRACE(path);
        const HttpResponse r = PerformHttp(get(url(path)));
        EXPECT_EQ(r.failure, HttpFailure::Redirect) << r.error.toStdString();
        EXPECT_TRUE(r.body.isEmpty());
    }
}

TEST_F(HttpClient, RejectsUrlsThatAreNotHttp)
{
    for (const QString &bad :
         {u"ftp://127.0.0.1/x"_s, u"file:///etc/passwd"_s, QString(), u"127.0.0.1/ok"_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(PerformHttp(get(bad)).failure, HttpFailure::BadUrl);
    }
}

// /sleep sends nothing for 3 s, so a 1 s read time-out must fire. 950 ms leaves 50 ms of slack for
// timer rounding.
TEST_F(HttpClient, TimesOutWhenNoBytesArrive)
{
    HttpRequest r = get(url("/sleep"));
    r.readTimeoutMs = 1000;
    const auto start = Clock::now();
    const HttpResponse res = PerformHttp(r);
    const auto took = Clock::now() - start;
    EXPECT_EQ(res.failure, HttpFailure::Timeout) << res.error.toStdString();
    EXPECT_GE(took, 950ms);
    EXPECT_LT(took, 10s);
}

// The whole transfer outlasts the read time-out, so the limit applies to each silent gap, not to
// the total.
TEST_F(HttpClient, SlowButSteadyBodyDoesNotTimeOut)
{
    HttpRequest r = get(url("/steady"));
    r.readTimeoutMs = 1000;
    const auto start = Clock::now();
    const HttpResponse res = PerformHttp(r);
    EXPECT_EQ(res.failure, HttpFailure::None) << res.error.toStdString();
    EXPECT_EQ(res.body, QByteArray("chunk;").repeated(7));
    EXPECT_GE(Clock::now() - start, 1500ms); // longer than the read time-out in all
}

// A body that never pauses still ends, after kHttpTransferRounds rounds of the read time-out; the
// lower bound checks that every round was used.
TEST_F(HttpClient, EndlessTrickleFailsAfterItsRoundsOfTheReadTimeOut)
{
    HttpRequest r = get(url("/endless"));
    r.readTimeoutMs = 500;
    const auto start = Clock::now();
    const HttpResponse res = PerformHttp(r);
    const auto took = Clock::now() - start;
    EXPECT_EQ(res.failure, HttpFailure::Timeout) << res.error.toStdString();
    EXPECT_FALSE(res.ok2xx());
    EXPECT_GE(took, 500ms * kHttpTransferRounds - 50ms);
    EXPECT_LT(took, 60s); // a hang check only
}

// A body of exactly maxBodyBytes passes. One byte more fails as TooLarge and discards the body.
TEST_F(HttpClient, CapsTheBody)
{
    HttpRequest r = get(url("/bytes/1000"));
    r.maxBodyBytes = 1000;
    EXPECT_EQ(PerformHttp(r).body.size(), 1000);

    r.url = url("/bytes/1001");
    const HttpResponse over = PerformHttp(r);
    EXPECT_EQ(over.failure, HttpFailure::TooLarge);
    EXPECT_TRUE(over.body.isEmpty());
}

TEST_F(HttpClient, GetSendsOnlyHostUserAgentAndAccept)
{
    const HttpResponse r = PerformHttp(get(url("/headers")));
    const QString expected =
        u"Accept: text/html, */*\nHost: 127.0.0.1:%1\nUser-Agent: test-agent\n"_s.arg(port);
    EXPECT_EQ(QString::fromUtf8(r.body), expected);
}

TEST_F(HttpClient, PostSendsAFormThatTheServerParses)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url("/form");
    r.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    r.contentType = "application/x-www-form-urlencoded";
    // The reserved characters &, =, #, space and + in a value must come back unchanged after the
    // server decodes the form. The UTF-8 text and the empty value must too.
    r.body = FormBody({{u"UserID"_s, u"a&b=c#d e+f"_s},
                       {u"Upassword"_s, u"密码 测试"_s},
                       {u"empty"_s, QString()}});
    r.readTimeoutMs = 2000;
    const HttpResponse res = PerformHttp(r);
    ASSERT_EQ(res.failure, HttpFailure::None) << res.error.toStdString();
    // No "Expect: 100-continue" and nothing else curl might add.
    const QString expected =
        u"Accept: text/html, */*\nContent-Length: %1\n"
        "Content-Type: application/x-www-form-urlencoded\nHost: 127.0.0.1:%2\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\n--\n"
        "Upassword=密码 测试\nUserID=a&b=c#d e+f\nempty=\n"_s.arg(r.body.size())
            .arg(port);
    EXPECT_EQ(QString::fromUtf8(res.body), expected);
}

TEST(HttpFailures, UnresolvableHost)
{
    HttpRequest r;
    // The .invalid top-level domain is reserved and never resolves.
    r.url = u"http://nohost.invalid/"_s;
    EXPECT_EQ(PerformHttp(r).failure, HttpFailure::Resolve);
}

TEST(HttpFailures, ConnectionRefused)
{
    // A loopback port from FreeLoopbackPort, so the connection is refused.
    const int port = test::FreeLoopbackPort();
    ASSERT_GT(port, 0);
    HttpRequest r;
    r.url = u"http://127.0.0.1:%1/"_s.arg(port);
    EXPECT_EQ(PerformHttp(r).failure, HttpFailure::Connect);
}

TEST(HttpFormBody, PercentEncodesValuesFromUtf8)
{
    // Only the unreserved characters "-._~" and alphanumerics stay as they are. Space becomes %20
    // rather than "+", and non-ASCII text is encoded from its UTF-8 bytes in uppercase hex.
    const struct {
        const char16_t *value;
        const char *encoded;
    } cases[] = {
        {u"plain", "v=plain"},
        {u"a b", "v=a%20b"},
        {u"a&b=c", "v=a%26b%3Dc"},
        {u"#+%", "v=%23%2B%25"},
        {u"中", "v=%E4%B8%AD"},
        {u"-._~", "v=-._~"},
        {u"", "v="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(FormBody({{u"v"_s, QString::fromUtf16(c.value)}}), QByteArray(c.encoded));
    }
    // Pairs are joined with "&" in the order given. An empty list gives an empty body.
    EXPECT_EQ(FormBody({{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, {u"c"_s, u"3"_s}}), "a=1&b=2&c=3");
    EXPECT_EQ(FormBody({}), QByteArray());
}

// Replies are decoded as GBK. Each malformed sequence becomes one U+FFFD, and the bytes after it
// are kept.
TEST(HttpDecodeReply, DecodesGbkAndReplacesInvalidBytes)
{
    EXPECT_EQ(DecodeReply(kGbkChinese), u"中文测试"_s);
    EXPECT_EQ(DecodeReply("ok"), u"ok"_s);
    EXPECT_EQ(DecodeReply(QByteArray()), QString());
    // A lead byte followed by a byte that cannot trail it.
    EXPECT_EQ(DecodeReply("A\x81 B"), u"A\uFFFD B"_s);
    // A lead byte cut off at the end of the reply.
    EXPECT_EQ(DecodeReply("A\xd6"), u"A\uFFFD"_s);
}

// ---- FetchUrl ---------------------------------------------------------------------------

using FetchUrl = LoopbackServer;

TEST_F(FetchUrl, ReturnsTheBodyOf2xxOnly)
{
    // Only 2xx replies give their body. Error statuses and refused redirects give empty text, and
    // a redirect on the same server gives the target's body.
    const struct {
        const char *path;
        QString expected;
    } cases[] = {
        {"/ok", u"hello"_s},           {"/status/201", u"page of status 201"_s},
        {"/status/404", QString()},    {"/status/500", QString()},
        {"/redirect", u"hello"_s},     {"/redirect-ftp", QString()},
        {"/redirect-file", QString()}, {"/loop", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FetchUrlText(url(c.path)), c.expected);
    }
}

TEST_F(FetchUrl, SendsTheHelperHeaders)
{
    // FetchUrlText sends its own fixed user agent instead of the "test-agent" used in the
    // PerformHttp tests.
    EXPECT_EQ(
        FetchUrlText(url("/headers")),
        u"Accept: text/html, */*\nHost: 127.0.0.1:%1\nUser-Agent: iisuser_class\n"_s.arg(port));
}

TEST_F(FetchUrl, DecodesGbkReplies)
{
    EXPECT_EQ(FetchUrlText(url("/gbk")), u"中文测试"_s);
}

TEST_F(FetchUrl, RepliesOverEightMegabytesAreEmpty)
{
    // The cap is 8388608 = 8 × 1024 × 1024 bytes; one byte more yields empty text, not a truncated
    // reply.
    EXPECT_TRUE(FetchUrlText(url("/bytes/8388609")).isEmpty());
    EXPECT_EQ(FetchUrlText(url("/bytes/8388608")).size(), 8388608);
}

TEST_F(FetchUrl, StoresTheReplyWhenAsked)
{
    // The bool decides whether the reply also replaces the stored text. The reply is returned
    // either way.
    const auto s = NewStrings();
    s->SetText(u"old"_s);
    EXPECT_EQ(s->FetchUrl(url("/ok"), false), u"hello"_s);
    EXPECT_EQ(s->GetText(), u"old"_s);
    EXPECT_EQ(s->FetchUrl(url("/ok"), true), u"hello"_s);
    EXPECT_EQ(s->GetText(), u"hello"_s);
    // A failure stores the empty reply.
    EXPECT_TRUE(s->FetchUrl(url("/status/404"), true).isEmpty());
    EXPECT_TRUE(s->GetText().isEmpty());
}

TEST(FetchUrlFailures, UnreachableHostsGiveEmptyText)
{
    // Both an unresolvable host and a refused connection end as empty text.
    const int port = test::FreeLoopbackPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(FetchUrlText(u"http://nohost.invalid/"_s).isEmpty());
    EXPECT_TRUE(FetchUrlText(u"http://127.0.0.1:%1/"_s.arg(port)).isEmpty());
}

} // namespace
} // namespace voltari
