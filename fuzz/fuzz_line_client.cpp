// The client's end of the line protocol: single server messages, and a whole dial over
// loopback TCP against a server that says whatever the fuzzer wrote.

#include "fuzzcheck.h"
#include "loopback.h"

#include "netcfg/ipv4text.h"
#include "platform/linux/linelink.h"
#include "platform/linux/lineprotocol.h"

namespace {

using namespace voltari;
using lineprotocol::Kind;

void checkMessage(const QByteArray &line)
{
    const lineprotocol::ServerMessage message = lineprotocol::ParseServerMessage(line);
    if (message.kind == Kind::Invalid)
        return;
    FUZZ_CHECK(line.size() <= lineprotocol::kMaxLine && !line.contains('\n'));
    switch (message.kind) {
    case Kind::State:
        FUZZ_CHECK(message.number >= 0 && message.number <= 599);
        break;
    case Kind::Fail:
        FUZZ_CHECK(message.number >= 601 && message.number <= 1000);
        break;
    case Kind::Addresses:
        FUZZ_CHECK(ParseIpv4Address(message.clientAddress).has_value());
        FUZZ_CHECK(ParseIpv4Address(message.serverAddress).has_value());
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray script = fuzz::bytes(data, size);
    for (const QByteArray &line : script.split('\n'))
        checkMessage(line);

    static fuzz::LoopbackPeer server;
    server.serve(script);
    LineDialOptions options;
    options.port = server.port();
    options.connectTimeoutMs = 5000;
    options.handshakeTimeoutMs = 5000;
    options.idleTimeoutMs = 5000;
    options.trickleIntervalMs = 1;
    options.trickleBytes = 8;
    const QString user = QStringLiteral("demo"), password = QStringLiteral("demo123");
    LineLink link(1, {QStringLiteral("fuzz"), QStringLiteral("127.0.0.1"), user, password},
                  [](quint16, const QString &) {}, options);
    FUZZ_CHECK(link.usable());
    link.run();
    const QByteArray sent = server.received();

    // The link ends when the server stops talking; its addresses, if any, are valid.
    FUZZ_CHECK(!link.active());
    if (const auto addresses = link.addresses()) {
        FUZZ_CHECK(ParseIpv4Address(addresses->clientAddress).has_value());
        FUZZ_CHECK(ParseIpv4Address(addresses->serverAddress).has_value());
    }

    // The client only ever says AUTH (once, with the credentials, after LOGIN), DATA or BYE.
    QList<QByteArray> lines;
    FUZZ_CHECK(fuzz::wellFormedLines(sent, lineprotocol::kMaxLine, &lines));
    int auths = 0;
    for (const QByteArray &line : lines) {
        if (line.startsWith("AUTH ")) {
            FUZZ_CHECK(line == lineprotocol::AuthMessage(user, password));
            FUZZ_CHECK(script.split('\n').contains("LOGIN"));
            ++auths;
            continue;
        }
        FUZZ_CHECK(line == lineprotocol::ByeMessage() || line.startsWith("DATA "));
    }
    FUZZ_CHECK(auths <= 1);
    return 0;
}
