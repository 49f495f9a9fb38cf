#include "platform/linux/linelink.h"

#include "platform/dialtexts.h"
#include "platform/linux/lineprotocol.h"
#include "platform/linux/linesocket.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace voltari {

namespace {

using Clock = std::chrono::steady_clock;
using lineprotocol::Kind;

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
    : m_handle(handle), m_target(std::move(target)), m_options(options),
      m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_state(dialstate::OpenPort),
      m_progress(std::move(progress))
{
}

LineLink::~LineLink()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void LineLink::run()
{
    {
        LineSocket socket(m_wakeFd);
        if (connectToServer(socket) && handshake(socket))
            carry(socket);
    } // the connection is closed before anyone hears that the link has ended
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_finishedChanged.notify_all();
}

void LineLink::requestHangUp()
{
    m_hangUpAsked.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

bool LineLink::waitFinished(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                                      [this] { return m_finished; });
}

void LineLink::mute()
{
    std::lock_guard lock(m_progressMutex);
    m_muted.store(true);
}

void LineLink::muteFromProgress()
{
    m_muted.store(true);
}

LinkStatus LineLink::status() const
{
    LinkStatus status;
    status.state = m_state.load();
    status.error = m_error.load();
    return status;
}

bool LineLink::active() const
{
    return m_state.load() != dialstate::Disconnected;
}

std::optional<LinkAddresses> LineLink::addresses() const
{
    if (m_state.load() != dialstate::Connected)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    return m_addresses;
}

LinkCounters LineLink::counters() const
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

void LineLink::notify(quint16 stateOrError)
{
    std::lock_guard lock(m_progressMutex);
    if (!m_muted.load() && m_progress)
        m_progress(stateOrError, DialStateText(stateOrError));
}

void LineLink::report(quint16 state)
{
    m_state.store(state);
    notify(state);
}

void LineLink::endDial(int error)
{
    // The error first: a reader that sees Disconnected also sees why.
    m_error.store(error);
    m_state.store(dialstate::Disconnected);
    if (error != 0)
        notify(static_cast<quint16>(error));
}

void LineLink::endLink(DialEnding ending)
{
    m_error.store(DialErrorFor(ending));
    m_state.store(dialstate::Disconnected);
}

void LineLink::sendCounted(LineSocket &socket, const QByteArray &message)
{
    socket.send(message);
    m_sent.fetch_add(static_cast<quint64>(message.size()) + 1);
}

void LineLink::hangUpNow(LineSocket &socket)
{
    socket.send(lineprotocol::ByeMessage());
    socket.flushNow();
}

bool LineLink::connectToServer(LineSocket &socket)
{
    report(dialstate::OpenPort);
    // A name lookup cannot be woken; a hang-up asked meanwhile is honoured right after.
    const auto address = ResolveServer(m_target.server);
    if (m_hangUpAsked.load()) {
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
    if (const auto failed = socket.connect(*address, m_options.port, m_options.connectTimeoutMs)) {
        endDial(DialErrorFor(*failed));
        return false;
    }
    report(dialstate::DeviceConnected);
    return true;
}

bool LineLink::handshake(LineSocket &socket)
{
    bool greeted = false;
    bool loginSent = false;
    bool addressed = false;
    for (;;) {
        QByteArray line;
        // A hang-up goes before messages that have already arrived.
        const auto event = m_hangUpAsked.load()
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
            greeted = understood;
        } else {
            switch (message.kind) {
            case Kind::State:
                report(static_cast<quint16>(message.number));
                break;
            case Kind::Login:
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
                endDial(message.number);
                return false;
            case Kind::Addresses: {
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
    const auto interval = std::chrono::milliseconds(m_options.trickleIntervalMs);
    const auto idle = std::chrono::milliseconds(m_options.idleTimeoutMs);
    auto lastHeard = Clock::now();
    auto nextSend = lastHeard + interval;
    for (;;) {
        QByteArray line;
        const auto event = m_hangUpAsked.load()
                               ? LineSocket::Event::Woken
                               : socket.next(std::min(nextSend, lastHeard + idle), &line);
        if (event == LineSocket::Event::Line) {
            const Kind kind = lineprotocol::ParseServerMessage(line).kind;
            if (kind != Kind::Data) {
                endLink(kind == Kind::Bye ? DialEnding::ClosedByPeer : DialEnding::ProtocolFailed);
                return;
            }
            m_received.fetch_add(static_cast<quint64>(line.size()) + 1);
            lastHeard = Clock::now();
            continue;
        }
        if (event == LineSocket::Event::Deadline && Clock::now() < lastHeard + idle) {
            sendCounted(socket, lineprotocol::DataMessage(m_options.trickleBytes));
            nextSend += interval;
            continue;
        }
        if (event == LineSocket::Event::Woken) {
            sendCounted(socket, lineprotocol::ByeMessage());
            socket.flushNow();
        }
        endLink(endingFor(event));
        return;
    }
}

} // namespace voltari
