// Fault controls of the running back end, and requests it must refuse without falling over.
#include "servertest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace voltari::backend::test {
namespace {

// Turns a UTF-16 literal into a QString; the control calls and the form helpers take QString
// values.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The same page path in two forms: the std::string for requests and the QString that the fault
// control takes.
const std::string kNetCheck = kService + "netcheckqx25.php";
const QString kNetCheckPath = QString::fromStdString(kNetCheck);

// Sends raw bytes on a fresh connection and returns whatever comes back.
std::string rawExchange(int port, const std::string &request)
{
    // If the socket, the connect or the send fails, nothing is read and the reply stays empty, so
    // callers treat an empty string as no answer.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // The 5 s receive timeout bounds each recv. A server that neither answers nor hangs up ends
    // the loop with an error instead of blocking the test.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // A send that writes fewer bytes than the request counts as failure; the rest is never sent in
    // a second call.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        ::shutdown(fd, SHUT_WR); // nothing more is coming: the server need not wait for it
        char buffer[4096];
        ssize_t n = 0;
        // Reads until the server closes (0) or recv fails or times out (-1); whatever arrived
        // before that is kept.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

// Each case faults only the netcheck page on the check port, then proves three things: that page
// answers as the mode says, the same page on the fallback port is healthy, and another page on the
// check port still gives 200. The cases run in order on one server, and each setFault replaces the
// fault set before it.
TEST_F(ServerTest, FaultModes)
{
    struct Case {
        const char16_t *mode;
        QString body;
        bool answers;
        int status;
        std::string replyBody;
    };
    // Mode "body" appears twice. The ASCII text comes back byte for byte; the non-ASCII text must
    // come back as the fixed byte sequence shown, not in its UTF-8 form. "down" gives no response
    // at all, so only answers is checked for it.
    const Case cases[] = {
        {u"empty", {}, true, 200, ""},
        {u"body", s(u"error\r\n"), true, 200, "error\r\n"},
        {u"body", s(u"剩余天数"), true, 200, "\xca\xa3\xd3\xe0\xcc\xec\xca\xfd"},
        {u"status500", {}, true, 500, "Internal Server Error\n"},
        {u"down", {}, false, 0, ""},
    };
    for (const Case &c : cases) {
        const QString mode = s(c.mode);
        // The fourth argument is the delay, zero here; the fifth is the body, which the "body"
        // mode returns.
        ASSERT_TRUE(server.setFault(s(u"check"), kNetCheckPath, mode, 0, c.body));
        const auto res = get(kNetCheck);
        EXPECT_EQ(static_cast<bool>(res), c.answers) << mode.toStdString();
        if (res) {
            EXPECT_EQ(res->status, c.status) << mode.toStdString();
            EXPECT_EQ(res->body, c.replyBody) << mode.toStdString();
        }
        // The other port and other pages are untouched.
        const auto fallback = get(kNetCheck, server.fallbackPort());
        ASSERT_TRUE(fallback) << mode.toStdString();
        EXPECT_TRUE(fallback->body.starts_with("127.0.0.1-")) << mode.toStdString();
        const auto page = get("/qxclient25/top.htm");
        ASSERT_TRUE(page) << mode.toStdString();
        EXPECT_EQ(page->status, 200);
    }
    // Mode "none" clears the fault on the check port, after which the page gives its healthy
    // answer again.
    ASSERT_TRUE(server.setFault(s(u"check"), kNetCheckPath, s(u"none")));
    const auto healed = get(kNetCheck);
    ASSERT_TRUE(healed);
    EXPECT_TRUE(healed->body.starts_with("127.0.0.1-"));
}

// A "both" fault slows the page on the check and fallback ports alike. The bound is 600 ms rather
// than 700 so small timer differences don't fail the test, and the late answer still has the
// normal body.
TEST_F(ServerTest, SlowAnswerArrivesLateOrTimesOut)
{
    ASSERT_TRUE(server.setFault(s(u"both"), kNetCheckPath, s(u"slow"), 700));
    const auto before = std::chrono::steady_clock::now();
    const auto res = get(kNetCheck, server.fallbackPort());
    ASSERT_TRUE(res);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(600));
    EXPECT_TRUE(res->body.starts_with("127.0.0.1-"));

    // A 3000 ms delay against a client read timeout of a few hundred ms: the request must fail
    // rather than wait.
    ASSERT_TRUE(server.setFault(s(u"check"), kNetCheckPath, s(u"slow"), 3000));
    auto impatient = client();
    impatient.set_read_timeout(0, 300000);
    EXPECT_FALSE(impatient.Get(kNetCheck));
}

// The "*" path faults every page, but only on the fallback port: both the netcheck page and
// top.htm fail there while the check port answers. Requests under /__control still work on the
// faulted port, and the reset clears the fault.
TEST_F(ServerTest, WildcardFaultAndReset)
{
    ASSERT_TRUE(server.setFault(s(u"fallback"), s(u"*"), s(u"down")));
    EXPECT_FALSE(get(kNetCheck, server.fallbackPort()));
    EXPECT_FALSE(get("/qxclient25/top.htm", server.fallbackPort()));
    EXPECT_TRUE(get(kNetCheck));
    // Control requests still pass on the faulted port.
    auto control = client(server.fallbackPort());
    const auto reset = control.Post("/__control/reset", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->status, 200);
    EXPECT_TRUE(get(kNetCheck, server.fallbackPort()));
}

TEST_F(ServerTest, ControlRefusesBadFaults)
{
    // Each body breaks one rule: an unknown mode, an unknown port name, an empty path, a delay_ms
    // that isn't a number, no path field, or a path with an invalid percent escape. Each must get
    // 400.
    const std::string bodies[] = {
        formBody({{"port", s(u"check")}, {"path", s(u"*")}, {"mode", s(u"broken")}}),
        formBody({{"port", s(u"primary")}, {"path", s(u"*")}, {"mode", s(u"down")}}),
        formBody({{"port", s(u"check")}, {"path", {}}, {"mode", s(u"down")}}),
        formBody({{"port", s(u"check")},
                  {"path", s(u"*")},
                  {"mode", s(u"slow")},
                  {"delay_ms", s(u"soon")}}),
        formBody({{"port", s(u"check")}, {"mode", s(u"down")}}),
        "port=check&path=%zz&mode=down",
    };
    for (const std::string &body : bodies) {
        const auto res =
            client().Post("/__control/fault", body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body;
    }
    // The netcheck page still answers, so none of the refused requests set a fault.
    EXPECT_TRUE(get(kNetCheck));
}

// All eight pages get the same body with only UserID in it; each must refuse with 400 and a body
// that mentions a missing field.
TEST_F(ServerTest, MissingFieldsAreRefused)
{
    const std::string pages[] = {
        "usercheckqx25.php",       "usercheckqx25_en.php", "datecheckqx25_tw.php",
        "statuscheckqx25.php",     "ipcheckqx25.php",      "user_self_new_saveqx25.php",
        "reckon_new_saveqx25.php", "mypass_saveqx25.php",
    };
    // Every page needs at least UserID/username and a password field besides this one.
    const std::string body = formBody({{"UserID", s(u"demo")}});
    for (const std::string &page : pages) {
        const auto res = post(page, body);
        ASSERT_TRUE(res) << page;
        EXPECT_EQ(res->status, 400) << page;
        EXPECT_NE(res->body.find("missing field"), std::string::npos) << page;
    }
}

TEST_F(ServerTest, MalformedRequestsLeaveTheServerUp)
{
    // %zz is not a valid percent escape, so the form can't be decoded.
    const auto badEscape = post("usercheckqx25.php", "UserID=de%zzmo&Upassword=x");
    ASSERT_TRUE(badEscape);
    EXPECT_EQ(badEscape->status, 400);

    // %C3 is a UTF-8 lead byte with no continuation byte after it, so the value is not valid
    // UTF-8.
    const auto badUtf8 = post("usercheckqx25.php", "UserID=%C3&Upassword=x");
    ASSERT_TRUE(badUtf8);
    EXPECT_EQ(badUtf8->status, 400);

    // 2 * 1024 * 1024 = 2097152 bytes of 'a' in one field; if the server answers at all, it must
    // answer with 413.
    const auto huge =
        post("usercheckqx25.php",
             "UserID=" + std::string(std::size_t{2} * 1024 * 1024, 'a') + "&Upassword=x");
    if (huge) { // the server may also hang up before the client has sent it all
        EXPECT_EQ(huge->status, 413);
    }

    // Bytes that are not HTTP at all: the server may close without a word or send a 4xx status
    // line, but nothing else.
    const std::string garbage = rawExchange(server.checkPort(), "\x01\x02 nonsense\r\n\r\n");
    EXPECT_TRUE(garbage.empty() || garbage.starts_with("HTTP/1.1 4")) << garbage;
    // Content-Length says 50, but only the 11 bytes of UserID=demo follow. rawExchange shuts its
    // write side, so the server sees the body end short.
    const std::string truncated =
        rawExchange(server.checkPort(), "POST /sysadmin/useradmin/usercheckqx25.php HTTP/1.1\r\n"
                                        "Content-Length: 50\r\n\r\nUserID=demo");
    EXPECT_TRUE(truncated.empty() || truncated.starts_with("HTTP/1.1 4")) << truncated;

    // A normal login after all of the above still gets 200, showing the server kept serving.
    const auto still =
        post("usercheckqx25.php", formBody({{"UserID", s(u"demo")}, {"Upassword", s(u"demo123")}}));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->status, 200);
    EXPECT_TRUE(server.isRunning());
}

} // namespace
} // namespace voltari::backend::test
