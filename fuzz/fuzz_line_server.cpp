// The server's end of the line protocol: one line server session reading whatever the
// fuzzer wrote as the client.

#include "fuzzcheck.h"
#include "loopback.h"

#include "backend/backend.h"
#include "backend/fixture.h"
#include "backend/lineledger.h"
#include "backend/linesession.h"
#include "platform/linux/lineprotocol.h"

#include <QJsonArray>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <thread>

namespace {

using namespace voltari;

const char kFixture[] = R"({
  "accounts": [{"name": "demo", "password": "demo123"}],
  "areas": [{"name": "east", "lines": [{"name": "one", "server": "127.0.1.1", "mark": "1"}]}]
})";

backend::Backend &serviceBackend()
{
    static backend::Backend *b = [] {
        auto *created = new backend::Backend;
        QString error;
        auto fixture = backend::ParseFixture(QByteArray(kFixture), QStringLiteral("127.0.0.1:1"),
                                             QStringLiteral("127.0.0.1:2"), &error);
        FUZZ_CHECK(fixture.has_value());
        created->reset(std::move(*fixture));
        return created;
    }();
    return *b;
}

// Everything until the connection closes; when trigger is not empty, the script is written
// once that message has arrived (or at once when trigger is empty), then the writing ends.
QByteArray converse(int fd, const QByteArray &script, const QByteArray &trigger)
{
    auto sendScript = [&] { fuzz::sendAllAndClose(fd, script); };
    bool sent = trigger.isEmpty();
    if (sent)
        sendScript();
    QByteArray answer;
    fuzz::receiveUntilClosed(fd, [&](const char *data, ssize_t size) {
        answer.append(data, size);
        if (!sent && answer.contains(trigger)) {
            sendScript();
            sent = true;
        }
    });
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // First byte: whether the client speaks at once (in the middle of the set-up) or, as a
    // client should, once asked to log in. The rest: what it says.
    if (size == 0)
        return 0;
    const bool early = data[0] % 2 == 1;
    const QByteArray script = fuzz::bytes(data + 1, size - 1);
    static int neverStops[2] = {-1, -1};
    if (neverStops[0] < 0 && ::pipe(neverStops) != 0)
        std::abort();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        std::abort();
    backend::LineLedger ledger;
    backend::LineSessionSetup setup;
    setup.fd = pair[0];
    setup.stopFd = neverStops[0];
    setup.server = QStringLiteral("127.0.1.1");
    setup.peer = QStringLiteral("127.0.0.1:1");
    setup.clientAddress = QStringLiteral("10.77.1.2");
    std::thread session([&] { backend::LineSession(setup, serviceBackend(), ledger).run(); });
    const QByteArray answer = converse(pair[1], script, early ? QByteArray() : "LOGIN\n");
    session.join();
    ::close(pair[1]);

    // Everything the server says is a message the client understands, starting with its
    // greeting; the link comes up only for the right credentials.
    QList<QByteArray> lines;
    FUZZ_CHECK(fuzz::wellFormedLines(answer, lineprotocol::kMaxLine, &lines));
    if (!early) {
        const QList<QByteArray> setUp = {"HELLO voltari-line 1", "STATE 4", "STATE 5", "LOGIN"};
        FUZZ_CHECK(lines.mid(0, 4) == setUp);
    }
    FUZZ_CHECK(lines.isEmpty() || lines.first() == "HELLO voltari-line 1");
    bool up = false;
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(lineprotocol::ParseServerMessage(line).kind != lineprotocol::Kind::Invalid);
        up = up || line == "UP";
    }
    if (up) {
        bool rightLogin = false;
        for (const QByteArray &line : script.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            rightLogin = rightLogin ||
                         (fields.size() == 3 && fields[0] == "AUTH" &&
                          QByteArray::fromBase64(fields[1]) == "demo" &&
                          QByteArray::fromBase64(fields[2]) == "demo123");
        }
        FUZZ_CHECK(rightLogin);
    }
    FUZZ_CHECK(ledger.report().value(QStringLiteral("logins")).toArray().size() <= 1);
    return 0;
}
