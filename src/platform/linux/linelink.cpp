/*
 * Runs one dial over a line-server connection, on the link's own thread. runLink opens a
 * LineSocket that can be woken through wakeFd. connectToServer resolves the server and connects;
 * handshake walks the server's messages until the link is up; carry exchanges traffic until the
 * link ends. Endings before Connected go through endDial and later ones through endLink. The byte
 * counters are atomics that other threads read, and the addresses are guarded by m_mutex.
 */
#include "platform/linux/linelink.h"

#include "platform/linux/lineprotocol.h"
#include "platform/linux/linesocket.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace voltari {

namespace {

using Clock = std::chrono::steady_clock;
using lineprotocol::Kind;

// Maps the socket event that stopped a loop to a dial ending: deadline or stall gives PeerSilent,
// close gives ClosedByPeer, and a wake gives HungUp. Garbage, and anything else, gives
// ProtocolFailed.
DialEnding endingFor(LineSocket::Event event)
{
    switch (event) {
    case LineSocket::Event::Deadline:
    case LineSocket::Event::Stalled:
        return DialEnding::PeerSilent;
    case LineSocket::Event::Closed:
        return DialEnding::ClosedByPeer;
    case LineSocket::Event::Woken:
        return DialEnding::HungUp;
    case LineSocket::Event::Line:
    case LineSocket::Event::Garbage:
        break;
    }
    return DialEnding::ProtocolFailed;
}

} // namespace

LineLink::LineLink(quintptr handle, LineTarget target, DialUpService::ProgressSink progress,
                   const LineDialOptions &options)
    : DialLink(target.entryName, std::move(progress)), m_handle(handle),
      m_target(std::move(target)), m_options(options)
{
}

void LineLink::runLink()
{
    // The connection is closed before anyone hears that the link has ended.
    LineSocket socket(wakeFd());
    // Each step ends the dial itself on failure, so short-circuiting needs no further handling.
    if (connectToServer(socket) && handshake(socket))
        carry(socket);
}

std::optional<LinkAddresses> LineLink::addresses() const
{
    // Addresses are set during the handshake but shown only while the state is Connected.
    if (state() != dialstate::Connected)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    return m_addresses;
}

std::optional<LinkCounters> LineLink::counters()
{
    LinkCounters counters;
    counters.bytesSent = m_sent.load();
    counters.bytesReceived = m_received.load();
    return counters;
}

void LineLink::resetCounters()
{
    m_sent.store(0);
    m_received.store(0);
}

void LineLink::endDial(int error)
{
    end(error, true);
}

void LineLink::endLink(DialEnding ending)
{
    end(DialErrorFor(ending), false);
}

void LineLink::sendCounted(LineSocket &socket, const QByteArray &message)
{
    socket.send(message);
    // The +1 counts the line feed that ends each message, so "BYE" counts as 4 bytes.
    m_sent.fetch_add(static_cast<quint64>(message.size()) + 1);
}

void LineLink::hangUpNow(LineSocket &socket)
{
    socket.send(lineprotocol::ByeMessage());
    // Pushes the goodbye out at once, before the socket closes as runLink returns.
    socket.flushNow();
}

bool LineLink::connectToServer(LineSocket &socket)
{
    report(dialstate::OpenPort);
    // A name lookup cannot be woken; a hang-up asked meanwhile is honoured right after.
    const auto address = ResolveServer(m_target.server);
    if (hangUpAsked()) {
        endDial(DialErrorFor(DialEnding::HungUp));
        return false;
    }
    if (!address) {
        endDial(DialErrorFor(DialEnding::NameNotResolved));
        return false;
    }
    if (!socket.open()) {
        endDial(DialErrorFor(DialEnding::LocalFailure));
        return false;
    }
    report(dialstate::PortOpened);
    report(dialstate::ConnectDevice);
    // connect yields an ending only on failure; an empty result means connected.
    if (const auto failed = socket.connect(*address, m_options.port, m_options.connectTimeoutMs)) {
        endDial(DialErrorFor(*failed));
        return false;
    }
    report(dialstate::DeviceConnected);
    return true;
}

bool LineLink::handshake(LineSocket &socket)
{
    // The flags enforce the order: a greeting first, then one login, addresses after the login,
    // and up only after both.
    bool greeted = false;
    bool loginSent = false;
    bool addressed = false;
    for (;;) {
        QByteArray line;
        // A hang-up goes before messages that have already arrived.
        const auto event = hangUpAsked()
                               ? LineSocket::Event::Woken
                               : socket.next(Clock::now() + std::chrono::milliseconds(
                                                                m_options.handshakeTimeoutMs),
                                             &line);
        if (event != LineSocket::Event::Line) {
            if (event == LineSocket::Event::Woken)
                hangUpNow(socket);
            endDial(DialErrorFor(endingFor(event)));
            return false;
        }
        const lineprotocol::ServerMessage message = lineprotocol::ParseServerMessage(line);
        bool understood =
            greeted || (message.kind == Kind::Hello && message.number == lineprotocol::kVersion);
        if (!greeted) {
            // The greeting itself is consumed here and never reaches the switch.
            greeted = understood;
        } else {
            switch (message.kind) {
            case Kind::State:
                // The parser limits State numbers to 0..599, so the cast to quint16 cannot
                // truncate.
                report(static_cast<quint16>(message.number));
                break;
            case Kind::Login:
                // A second LOGIN is a protocol failure.
                understood = !loginSent;
                if (loginSent)
                    break;
                socket.send(lineprotocol::AuthMessage(m_target.userName, m_target.password));
                // Not needed any more; do not keep it around.
                m_target.password.fill(QChar(0));
                m_target.password.clear();
                loginSent = true;
                break;
            case Kind::Fail:
                // The parser limits Fail numbers to 601..1000; the number is passed on as the dial
                // error as is.
                endDial(message.number);
                return false;
            case Kind::Addresses: {
                // Addresses arriving before the login are a protocol failure.
                understood = loginSent;
                std::lock_guard lock(m_mutex);
                m_addresses = LinkAddresses{message.clientAddress, message.serverAddress};
                addressed = true;
                break;
            }
            case Kind::Up:
                if (!loginSent || !addressed) {
                    understood = false;
                    break;
                }
                report(dialstate::Connected);
                return true;
            case Kind::Bye:
                endDial(DialErrorFor(DialEnding::ClosedByPeer));
                return false;
            // A repeated greeting, traffic before up, or an unparsable line ends the dial.
            case Kind::Hello:
            case Kind::Data:
            case Kind::Invalid:
                understood = false;
                break;
            }
        }
        if (!understood) {
            endDial(DialErrorFor(DialEnding::ProtocolFailed));
            return false;
        }
    }
}

void LineLink::carry(LineSocket &socket)
{
    // While up, the client sends a trickle message every interval and gives up after idle time
    // without hearing data.
    const auto interval = std::chrono::milliseconds(m_options.trickleIntervalMs);
    const auto idle = std::chrono::milliseconds(m_options.idleTimeoutMs);
    auto lastHeard = Clock::now();
    auto nextSend = lastHeard + interval;
    for (;;) {
        QByteArray line;
        const auto event = hangUpAsked()
                               ? LineSocket::Event::Woken
                               : socket.next(std::min(nextSend, lastHeard + idle), &line);
        if (event == LineSocket::Event::Line) {
            const Kind kind = lineprotocol::ParseServerMessage(line).kind;
            if (kind != Kind::Data) {
                endLink(kind == Kind::Bye ? DialEnding::ClosedByPeer : DialEnding::ProtocolFailed);
                return;
            }
            // Only DATA lines reset the idle clock; any other message has already ended the link.
            m_received.fetch_add(static_cast<quint64>(line.size()) + 1);
            lastHeard = Clock::now();
            continue;
        }
        // A deadline before the idle limit is the trickle timer; past the limit it falls through
        // and ends the link as PeerSilent.
        if (event == LineSocket::Event::Deadline && Clock::now() < lastHeard + idle) {
            sendCounted(socket, lineprotocol::DataMessage(m_options.trickleBytes));
            // Advancing from the schedule rather than from now keeps a steady rate: a late send
            // leaves the next deadline already past, so it is sent at once.
            nextSend += interval;
            continue;
        }
        if (event == LineSocket::Event::Woken) {
            // Unlike hangUpNow in the handshake, this goodbye is counted in the bytes sent.
            sendCounted(socket, lineprotocol::ByeMessage());
            socket.flushNow();
        }
        endLink(endingFor(event));
        return;
    }
}

} // namespace voltari
