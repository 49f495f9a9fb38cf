// The hostile answers of the fault controls, as they reach the wire.
#include "servertest.h"

#include "backend/hostile.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace voltari::backend::test {
namespace {

const std::string kNetCheck = kService + "netcheckqx25.php";

// The raw answer to a GET of the path on a fresh connection, read until the server closes.
std::string rawGet(int port, const std::string &path)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string reply;
    // If connect fails or the request is not sent in full, nothing is read and an empty reply
    // comes back, so the checks on it fail instead of blocking. MSG_NOSIGNAL keeps a peer that has
    // already closed from raising SIGPIPE in the test process.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t n = 0;
        // Reads until recv returns 0 when the server closes, or -1 when the five-second timeout
        // expires or an error occurs. Either way the bytes gathered so far are returned, so a
        // cut-short reply is still seen.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

std::string bodyOf(const std::string &reply)
{
    // The body is everything after the first blank line. A reply without one, such as the empty
    // reply after a failed connect, gives an empty body.
    const std::size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

class HostileModes : public ServerTest {
protected:
    // A failed ASSERT here returns only from this helper, not from the calling test. The test then
    // goes on with whatever mode was set before.
    void setMode(const char *mode, int delayMs = 0)
    {
        ASSERT_TRUE(server.setFault(QStringLiteral("check"), QString::fromStdString(kNetCheck),
                                    QString::fromLatin1(mode), delayMs));
    }
    // The page's own answer on the check port, with no fault set.
    std::string normalBody()
    {
        // Setting "none" first clears any mode an earlier step left, so the page's real answer is
        // read. An empty string is returned if the request gets no reply.
        EXPECT_TRUE(server.setFault(QStringLiteral("check"), QString::fromStdString(kNetCheck),
                                    QStringLiteral("none")));
        const auto res = get(kNetCheck);
        return res ? res->body : std::string();
    }
};

TEST_F(HostileModes, BinaryOversizeAndWrongTypeAnswerInFull)
{
    const std::string normal = normalBody();
    setMode("binary");
    auto res = get(kNetCheck);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");
    // The binary answer is checked in full: exactly 4096 bytes, with at least one zero byte among
    // them.
    EXPECT_EQ(res->body.size(), 4096u);
    EXPECT_NE(res->body.find('\0'), std::string::npos);

    setMode("oversize");
    res = get(kNetCheck);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body.size(), kOversizeBodyBytes);
    EXPECT_GT(res->body.size(), 8u * 1024 * 1024); // the client's cap

    setMode("wrongtype");
    res = get(kNetCheck);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    // Only the Content-Type is wrong in this mode; the body matches the normal answer byte for
    // byte.
    EXPECT_EQ(res->body, normal);
    EXPECT_TRUE(res->body.starts_with("127.0.0.1-"));
}

TEST_F(HostileModes, TruncatedAndClosedRepliesStopHalfWay)
{
    const std::string normal = normalBody();
    ASSERT_GT(normal.size(), 10u);

    setMode("truncated");
    std::string reply = rawGet(server.checkPort(), kNetCheck);
    EXPECT_NE(reply.find("Transfer-Encoding: chunked"), std::string::npos);
    std::string body = bodyOf(reply);
    // One chunk of half the answer, then the connection closes without the last chunk.
    EXPECT_NE(body.find(normal.substr(0, normal.size() / 2)), std::string::npos);
    // A chunked body ends with a zero-length chunk. Not finding "\r\n0\r\n" shows the server
    // closed before sending it.
    EXPECT_EQ(body.find("\r\n0\r\n"), std::string::npos);

    setMode("closemid");
    reply = rawGet(server.checkPort(), kNetCheck);
    EXPECT_NE(reply.find("Content-Length: " + std::to_string(normal.size())), std::string::npos);
    // The header promises the whole answer but only the first half arrives. For example, a 30-byte
    // answer declares Content-Length 30 and delivers 15 bytes.
    EXPECT_EQ(bodyOf(reply), normal.substr(0, normal.size() / 2));
}

TEST_F(HostileModes, TrickleSendsOneByteAtATimeUntilTheClientGoes)
{
    setMode("trickle", 20);
    std::string received;
    int pieces = 0;
    auto c = client();
    // The content receiver returns false on its fifth call, which makes the client abort the
    // transfer.
    const auto res = c.Get(kNetCheck, [&](const char *data, std::size_t length) {
        received.append(data, length);
        // The pre-increment makes calls one to four return true and the fifth return false. With
        // one byte per piece, exactly five bytes are kept.
        return ++pieces < 5;
    });
    EXPECT_FALSE(res); // the client stopped reading
    EXPECT_EQ(received, "xxxxx");
    // The server is still there for everyone else.
    const auto fallback = get(kNetCheck, server.fallbackPort());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->status, 200);
}

} // namespace
} // namespace voltari::backend::test
