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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray script = fuzz::bytes(data, size);
    static int neverStops[2] = {-1, -1};
    if (neverStops[0] < 0 && ::pipe(neverStops) != 0)
        std::abort();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        std::abort();
    // The whole client side is written before the session reads it: the session sees the
    // bytes, then the end of the connection.
    qsizetype written = 0;
    while (written < script.size()) {
        const ssize_t n = ::write(pair[1], script.constData() + written,
                                  std::size_t(script.size() - written));
        if (n <= 0)
            std::abort();
        written += n;
    }
    ::shutdown(pair[1], SHUT_WR);

    backend::LineLedger ledger;
    backend::LineSessionSetup setup;
    setup.fd = pair[0];
    setup.stopFd = neverStops[0];
    setup.server = QStringLiteral("127.0.1.1");
    setup.peer = QStringLiteral("127.0.0.1:1");
    setup.clientAddress = QStringLiteral("10.77.1.2");
    backend::LineSession(setup, serviceBackend(), ledger).run();

    QByteArray answer;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pair[1], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, n);
    ::close(pair[1]);

    // Everything the server says is a message the client understands; the link comes up
    // only for the right credentials.
    QList<QByteArray> lines;
    FUZZ_CHECK(fuzz::wellFormedLines(answer, lineprotocol::kMaxLine, &lines));
    FUZZ_CHECK(!lines.isEmpty() && lines.first() == "HELLO voltari-line 1");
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
