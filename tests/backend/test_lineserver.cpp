// The back end's line servers over raw TCP: the set-up, who may log in, the link's
// traffic, hang-ups from both sides, bad input and the per-line faults.
#include "lineclient.h"
#include "servertest.h"

#include "backend/linepeer.h"
#include "backend/lineserver.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>

#include <memory>
#include <vector>

namespace voltari::backend::test {
namespace {

// Builds a QString from a UTF-16 literal, so the non-ASCII names and backslashes in the cases keep
// their exact characters.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

const QString kOwnLine = QStringLiteral("127.0.1.1");             // mark 1
const QString kCompositeKindLine = QStringLiteral("127.0.1.2");   // mark 5
const QString kDerivedIssuedLine = QStringLiteral("127.0.1.3");   // mark 2, derived
const QString kIssuedLine = QStringLiteral("127.0.1.11");         // mark 2: tk01user / Kq7mW2xZ
const QString kCompositeReplyLine = QStringLiteral("127.0.1.12"); // mark 8: vx8\{user}
const QString kAccountReplyLine = QStringLiteral("127.0.1.13");   // mark 9: token T
// This line refuses even correct credentials of the demo account, as the login cases below expect.
const QString kRefusedLine = QStringLiteral("127.0.1.14");

// The start of an accepted login's reply as login() returns it, with the lines joined by '|': the
// link state, then the address line.
const QByteArray kLinkUp = "STATE 14|ADDR 10.77.";
// The whole reply to a refused login; after it the server closes the connection, as closedWithin
// checks below.
const QByteArray kRefused = "FAIL 691";

class LineServerTest : public ServerTest {
protected:
    // Each line has its own loopback address, and all lines share one port. A failed connect is
    // reported with the line's name, but the client is still returned so the test can go on.
    std::unique_ptr<LineClient> open(const QString &line)
    {
        auto client = std::make_unique<LineClient>(line, server.linePort());
        EXPECT_TRUE(client->connected()) << line.toStdString();
        return client;
    }

    // Waits until the line server counts this many open connections.
    bool liveBecomes(const QString &line, int count)
    {
        // Polls up to 500 times at 10 ms, about five seconds. The server's count changes some time
        // after the client opens or closes, so a single check right away could miss it.
        for (int i = 0; i < 500; ++i) {
            if (server.liveLineConnections(line) == count)
                return true;
            ::usleep(10000);
        }
        return false;
    }
};

TEST_F(LineServerTest, ListensOnEveryLoopbackLineOnly)
{
    ASSERT_GT(server.linePort(), 0);
    // One port number serves every line, and it is separate from the HTTP check port.
    EXPECT_NE(server.linePort(), server.checkPort());
    const auto report = server.lineReport();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->live.isEmpty());
    for (const QString &line : {kOwnLine, kCompositeKindLine, kDerivedIssuedLine, kIssuedLine,
                                kCompositeReplyLine, kAccountReplyLine, kRefusedLine}) {
        LineClient client(line, server.linePort());
        EXPECT_TRUE(client.connected()) << line.toStdString();
        // The greeting arrives before the client sends anything.
        EXPECT_EQ(client.line(), QByteArray("HELLO voltari-line 1")) << line.toStdString();
    }
    // Nothing listens on loopback addresses that are not lines.
    EXPECT_FALSE(LineClient(s(u"127.0.1.99"), server.linePort()).connected());
}

TEST_F(LineServerTest, SetUpStepsComeInOrder)
{
    auto client = open(kOwnLine);
    // untilLogin gathers lines up to the LOGIN prompt and joins them with '|'. States 4 and 5 must
    // come between the greeting and the prompt, in that order.
    EXPECT_EQ(client->untilLogin(), QByteArray("HELLO voltari-line 1|STATE 4|STATE 5|LOGIN"));
    // AUTH carries the user name and the password, each Base64 encoded, separated by one space.
    client->send("AUTH " + QByteArray("demo").toBase64() + ' ' + QByteArray("demo123").toBase64());
    EXPECT_EQ(client->line(), QByteArray("STATE 14"));
    const auto addresses = client->line();
    ASSERT_TRUE(addresses);
    EXPECT_TRUE(addresses->startsWith("ADDR 10.77.")) << addresses->toStdString();
    // The address line gives the link's own address and ends with 10.77.0.1.
    EXPECT_TRUE(addresses->endsWith(" 10.77.0.1")) << addresses->toStdString();
    EXPECT_EQ(client->line(), QByteArray("UP"));
}

TEST_F(LineServerTest, LoginAcceptsExactlyTheDialCredentialsOfTheLine)
{
    // Credentials computed by IssuedFor for the third line of the fixture's first area. The cases
    // expect them accepted on kDerivedIssuedLine and refused on kOwnLine.
    const IssuedCredentials derived =
        IssuedFor(smallFixture().areas[0].lines[2], QStringLiteral("demo"));
    struct Case {
        QString line;
        QString user;
        QString password;
        bool accepted;
    };
    // The cases cover several rules. User names are case sensitive ("Demo" is refused). Empty
    // credentials are refused. A kind-5 line wants the composite name with exactly its own prefix
    // and refuses both the bare name and another prefix. Issued credentials are only valid on the
    // line they were issued for.
    const Case cases[] = {
        // Own credentials on kind 1; composite names on kinds 3 to 7.
        {kOwnLine, s(u"demo"), s(u"demo123"), true},
        {kOwnLine, s(u"张三"), s(u"zhangsan123"), true},
        {kOwnLine, s(u"demo"), s(u"demo124"), false},
        {kOwnLine, s(u"Demo"), s(u"demo123"), false},
        {kOwnLine, {}, {}, false},
        {kCompositeKindLine, s(u"iwybafqrx85\\demo"), s(u"demo123"), true},
        {kCompositeKindLine, s(u"demo"), s(u"demo123"), false},
        {kCompositeKindLine, s(u"iwybafqrx84\\demo"), s(u"demo123"), false},
        {kOwnLine, s(u"iwybafqrx81\\demo"), s(u"demo123"), false},
        // Credentials the credential page issues for exactly this server.
        {kIssuedLine, s(u"tk01user"), s(u"Kq7mW2xZ"), true},
        {kIssuedLine, s(u"demo"), s(u"demo123"), false},
        {kIssuedLine, s(u"tk01user"), s(u"demo123"), false},
        {kDerivedIssuedLine, derived.user, derived.password, true},
        {kOwnLine, derived.user, derived.password, false},
        {kCompositeReplyLine, s(u"vx8\\demo"), s(u"demo123"), true},
        {kCompositeReplyLine, s(u"vx8\\demo"), s(u"wrong"), false},
        {kAccountReplyLine, s(u"demo"), s(u"demo123"), true},
        {kRefusedLine, s(u"demo"), s(u"demo123"), false},
        // Accounts that may not log in are refused like a wrong password.
        {kOwnLine, s(u"expired"), s(u"expired123"), false},
        {kOwnLine, s(u"usedup"), s(u"usedup123"), false},
        {kOwnLine, s(u"broken"), s(u"broken123"), false},
    };
    // Each case uses a fresh connection, because a refused login ends the connection it was made
    // on.
    for (const Case &c : cases) {
        const std::string what = (c.line + u' ' + c.user).toStdString();
        auto client = open(c.line);
        const QByteArray seen = client->login(c.user, c.password);
        if (c.accepted) {
            EXPECT_TRUE(seen.startsWith(kLinkUp) && seen.endsWith("|UP"))
                << what << ": " << seen.toStdString();
        } else {
            EXPECT_EQ(seen, kRefused) << what;
            // A refusal must also close the connection within five seconds, not leave it waiting.
            EXPECT_TRUE(client->closedWithin(5000)) << what;
        }
    }
    // Every login is on record with the name the dialler sent, never a password.
    const auto report = server.lineReport();
    ASSERT_TRUE(report);
    // The record holds one entry per case, refused ones included, in the order the cases ran. That
    // is why entry i is compared with case i.
    ASSERT_EQ(report->logins.size(), static_cast<qsizetype>(std::size(cases)));
    for (qsizetype i = 0; i < report->logins.size(); ++i) {
        EXPECT_EQ(report->logins[i].server, cases[i].line);
        EXPECT_EQ(report->logins[i].user, cases[i].user);
        EXPECT_EQ(report->logins[i].accepted, cases[i].accepted) << i;
    }
}

TEST_F(LineServerTest, LinkCarriesTrafficUntilTheClientHangsUp)
{
    // Two links on the same line at the same time.
    auto first = open(kOwnLine);
    auto second = open(kOwnLine);
    const QByteArray a = first->login(s(u"demo"), s(u"demo123"));
    const QByteArray b = second->login(s(u"demo"), s(u"demo123"));
    // Each link gets an address of its own.
    EXPECT_NE(a, b);
    EXPECT_TRUE(liveBecomes(kOwnLine, 2));

    int dataLines = 0;
    // The server sends DATA lines of at least 100 bytes on its own. Each one is answered with a
    // 200-byte DATA line, for three rounds.
    while (dataLines < 3) {
        const auto line = first->line();
        ASSERT_TRUE(line);
        ASSERT_TRUE(line->startsWith("DATA ")) << line->toStdString();
        EXPECT_GE(line->size(), 100);
        ++dataLines;
        ASSERT_TRUE(first->send("DATA " + QByteArray(200, 'x')));
    }
    ASSERT_TRUE(first->send("BYE"));
    EXPECT_TRUE(first->closedWithin(5000));
    // The client's BYE ends only the first link; the second keeps the count at one until reset()
    // drops its socket.
    EXPECT_TRUE(liveBecomes(kOwnLine, 1));
    second.reset();
    EXPECT_TRUE(liveBecomes(kOwnLine, 0));
}

TEST_F(LineServerTest, ServerHangsUpWhenItStops)
{
    auto client = open(kOwnLine);
    ASSERT_TRUE(client->login(s(u"demo"), s(u"demo123")).endsWith("UP"));
    auto waiting = open(kIssuedLine);
    EXPECT_EQ(waiting->untilLogin(), QByteArray("HELLO voltari-line 1|STATE 4|STATE 5|LOGIN"));

    // stop() returns the process's wait status. A normal exit with code 0 means the shutdown was
    // clean.
    const int status = server.stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Both the up link and the connection still waiting at LOGIN must get BYE as their last line.
    // The loop reads until the connection ends and keeps the final line.
    for (LineClient *c : {client.get(), waiting.get()}) {
        QByteArray last;
        while (const auto line = c->line())
            last = *line;
        EXPECT_EQ(last, QByteArray("BYE"));
    }
}

TEST_F(LineServerTest, BadInputClosesTheConnection)
{
    // A well-formed AUTH line that some cases break by adding to it.
    const QByteArray auth =
        "AUTH " + QByteArray("demo").toBase64() + ' ' + QByteArray("demo123").toBase64();
    struct Case {
        const char *what;
        bool afterLogin; // sent once the server asked for the login
        QByteArray bytes;
    };
    // Each case breaks one rule and must close the connection: a line over kMaxLine, three times
    // kMaxLine with no newline at all, a tab inside a field, a byte above 0x7f, a CR before the
    // LF, Base64 with extra padding, a field too few or too many, an unknown or misplaced word,
    // and an AUTH sent before the prompt.
    const Case cases[] = {
        {"overlong line", true, QByteArray(LinePeer::kMaxLine + 1, 'A') + '\n'},
        {"overlong unfinished line", true, QByteArray(3 * LinePeer::kMaxLine, 'A')},
        {"control byte", true, "AUTH ZGVtbw== ZGVt\tbzEyMw==\n"},
        {"byte above ASCII", true, "AUTH ZGVtbw== \xff\n"},
        {"carriage return", true, auth + "\r\n"},
        {"broken base64", true, "AUTH ZGVtbw=== ZGVtbzEyMw==\n"},
        {"missing field", true, "AUTH ZGVtbw==\n"},
        {"extra field", true, auth + " x\n"},
        {"unknown word", true, "HELLO\n"},
        {"data before the link", true, "DATA QUJD\n"},
        {"login before it was asked", false, auth + '\n'},
    };
    // Slow set-up steps, so that a message sent early surely comes before "LOGIN".
    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"slow"), 50));
    for (const Case &c : cases) {
        auto client = open(kOwnLine);
        // Only the last case skips the wait, so its AUTH arrives while the 50 ms set-up steps are
        // still running.
        if (c.afterLogin)
            client->untilLogin();
        client->sendRaw(c.bytes);
        EXPECT_TRUE(client->closedWithin(5000)) << c.what;
        QByteArray seen;
        // line(0) takes what has already arrived without waiting. Whatever came, it must not
        // include UP, so no bad input ever got a link.
        while (const auto line = client->line(0))
            seen += *line + '|';
        EXPECT_FALSE(seen.contains("UP")) << c.what << ": " << seen.toStdString();
    }
    // Nor is an up link's traffic anything but data.
    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"none")));
    auto up = open(kOwnLine);
    ASSERT_TRUE(up->login(s(u"demo"), s(u"demo123")).endsWith("UP"));
    // A DATA payload that is not valid Base64 ends a link that is already up.
    up->send("DATA not*base64");
    EXPECT_TRUE(up->closedWithin(5000));
    // The server goes on serving.
    EXPECT_TRUE(open(kOwnLine)->login(s(u"demo"), s(u"demo123")).endsWith("UP"));
    // Every connection closed above must have left the live count.
    EXPECT_TRUE(liveBecomes(kOwnLine, 0));
}

TEST_F(LineServerTest, FaultsActPerLine)
{
    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"refuse")));
    // With "refuse", even the right password gets only FAIL 691.
    EXPECT_EQ(open(kOwnLine)->login(s(u"demo"), s(u"demo123")), kRefused);
    // Other lines are untouched.
    EXPECT_TRUE(open(kAccountReplyLine)->login(s(u"demo"), s(u"demo123")).endsWith("UP"));

    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"close")));
    auto closed = open(kOwnLine);
    // "close" ends each new connection without even the greeting, so nothing is left to read.
    EXPECT_TRUE(closed->closedWithin(5000));
    EXPECT_FALSE(closed->line(0));

    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"silent")));
    auto silent = open(kOwnLine);
    // "silent" keeps the connection open and counted as live, but sends nothing.
    EXPECT_FALSE(silent->line(300));
    EXPECT_TRUE(liveBecomes(kOwnLine, 1));
    silent->send("BYE");
    EXPECT_FALSE(silent->line(300)); // not even a goodbye is answered
    silent.reset();
    EXPECT_TRUE(liveBecomes(kOwnLine, 0));

    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"drop"), 0, 300));
    auto dropped = open(kOwnLine);
    ASSERT_TRUE(dropped->login(s(u"demo"), s(u"demo123")).endsWith("UP"));
    EXPECT_TRUE(dropped->closedWithin(5000));
    // Reads everything that arrived before the close and keeps the last line. After a drop, that
    // line is still data, not BYE.
    QByteArray last;
    while (const auto line = dropped->line(0))
        last = *line;
    EXPECT_TRUE(last.startsWith("DATA ")) << "a drop says no goodbye";

    // "none" removes the fault.
    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"none")));
    EXPECT_TRUE(open(kOwnLine)->login(s(u"demo"), s(u"demo123")).endsWith("UP"));
}

TEST_F(LineServerTest, SlowProgressWaitsBeforeEveryStep)
{
    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"slow"), 60000));
    auto stuck = open(kOwnLine);
    // With a 60-second delay not even the greeting arrives within 300 ms, so the wait comes before
    // the first step too.
    EXPECT_FALSE(stuck->line(300));
    // A client may hang up while it waits.
    stuck->send("BYE");
    // The server still reads the client's BYE during the wait and closes the connection.
    EXPECT_TRUE(stuck->closedWithin(5000));

    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"slow"), 100));
    // The seven steps are HELLO, STATE 4, STATE 5, LOGIN, STATE 14, ADDR and UP. At 100 ms each,
    // the login takes at least 700 ms.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(open(kOwnLine)->login(s(u"demo"), s(u"demo123")).endsWith("UP"));
    // Seven steps, each after the delay.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(700));
}

TEST_F(LineServerTest, WildcardFaultAndReset)
{
    // "*" applies to every line that has no fault of its own, so even the issued credentials on
    // kIssuedLine are refused.
    ASSERT_TRUE(server.setLineFault(s(u"*"), s(u"refuse")));
    EXPECT_EQ(open(kIssuedLine)->login(s(u"tk01user"), s(u"Kq7mW2xZ")), kRefused);
    // A line's own fault wins over the wildcard.
    ASSERT_TRUE(server.setLineFault(kOwnLine, s(u"close")));
    EXPECT_TRUE(open(kOwnLine)->closedWithin(5000));

    // reset() clears the wildcard and the per-line faults along with the login record, so the same
    // login now succeeds.
    ASSERT_TRUE(server.reset());
    EXPECT_TRUE(open(kIssuedLine)->login(s(u"tk01user"), s(u"Kq7mW2xZ")).endsWith("UP"));
    const auto report = server.lineReport();
    ASSERT_TRUE(report);
    // Reset forgot the logins before it.
    ASSERT_EQ(report->logins.size(), 1);
    EXPECT_TRUE(report->logins[0].accepted);
}

TEST_F(LineServerTest, ControlRefusesBadLineFaults)
{
    // Refused requests: an unknown mode name, an empty line, a negative delay and a negative
    // fourth value. A refused request leaves the line as it was, so a normal login still works.
    EXPECT_FALSE(server.setLineFault(kOwnLine, s(u"broken")));
    EXPECT_FALSE(server.setLineFault({}, s(u"refuse")));
    EXPECT_FALSE(server.setLineFault(kOwnLine, s(u"slow"), -1));
    EXPECT_FALSE(server.setLineFault(kOwnLine, s(u"drop"), 0, -5));
    EXPECT_TRUE(open(kOwnLine)->login(s(u"demo"), s(u"demo123")).endsWith("UP"));
}

TEST_F(LineServerTest, ConnectionsBeyondTheLimitAreClosed)
{
    // "silent" everywhere keeps each held connection open without traffic, so it stays counted.
    ASSERT_TRUE(server.setLineFault(s(u"*"), s(u"silent")));
    std::vector<std::unique_ptr<LineClient>> held;
    // All held connections go to one line, yet the extra one on kIssuedLine is closed. So the
    // limit counts connections across all lines.
    for (int i = 0; i < LineServers::kMaxConnections; ++i)
        held.push_back(open(kOwnLine));
    ASSERT_TRUE(liveBecomes(kOwnLine, LineServers::kMaxConnections));
    EXPECT_TRUE(open(kIssuedLine)->closedWithin(5000));
    held.pop_back();
    ASSERT_TRUE(liveBecomes(kOwnLine, LineServers::kMaxConnections - 1));
    // With one slot free, a new connection stays open for at least 300 ms.
    EXPECT_FALSE(open(kIssuedLine)->closedWithin(300));
}

TEST(LineServerProcess, OnlyTheFirstAddressesOfALargeCatalogueGetServers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.json"));
    // The k-th address (from 0): 127.0.2.1 to 127.0.2.250, then 127.0.3.1 on.
    const auto address = [](int k) {
        return k < 250 ? QStringLiteral("127.0.2.%1").arg(k + 1)
                       : QStringLiteral("127.0.3.%1").arg(k - 249);
    };
    QStringList lines;
    // Every address twice: a repeated address is served once.
    for (int i = 0; i < 2 * (LineServers::kMaxServers + 10); ++i)
        lines.append(QStringLiteral(R"({"name": "l%1", "server": "%2", "mark": "1"})")
                         .arg(i)
                         .arg(address(i / 2)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"areas": [{"name": "many", "lines": [%1]}]})")
                   .arg(lines.join(QLatin1Char(',')))
                   .toUtf8());
    file.close();
    voltari::test::BackendProcess server;
    QString error;
    ASSERT_TRUE(server.start(path, &error)) << error.toStdString();
    // The catalogue has twice as many entries as kMaxServers. Address number kMaxServers - 1 is
    // still served and the next one is not. This shows the limit counts distinct addresses, not
    // catalogue entries.
    const int last = LineServers::kMaxServers - 1;
    EXPECT_TRUE(LineClient(address(0), server.linePort()).connected());
    EXPECT_TRUE(LineClient(address(last), server.linePort()).connected());
    EXPECT_FALSE(LineClient(address(last + 1), server.linePort()).connected());
}

TEST(LineServerProcess, FixtureWithoutLoopbackLinesHasNoLineServers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noline.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"areas": [{"name": "far", "lines": [
        {"name": "a", "server": "far.voltari.invalid", "mark": "1"}]}]})");
    file.close();
    voltari::test::BackendProcess server;
    QString error;
    ASSERT_TRUE(server.start(path, &error)) << error.toStdString();
    // A line port of 0 means no line server was opened, since the only line is not a loopback
    // address.
    EXPECT_EQ(server.linePort(), 0);
    const auto report = server.lineReport();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->live.isEmpty());
}

} // namespace
} // namespace voltari::backend::test
