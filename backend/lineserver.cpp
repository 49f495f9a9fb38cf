/*
 * Runs the simulated line servers: listen binds one socket per address on a shared port, start
 * launches the accept thread, and each accepted connection runs a LineSession on a worker thread
 * of its own. One eventfd, written by stop, wakes the accept loop and every session's poll at
 * once; stop then joins the accept thread and all workers. The ledger counts live connections to
 * cap them, and each connection's fault is read from the table once, at accept time.
 */
#include "backend/lineserver.h"

#include "backend/linesession.h"
#include "backend/log.h"

#include <QJsonArray>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace voltari::backend {

namespace {

// A port picked for the first address may be taken on another one: try a few.
constexpr int kPickAttempts = 20;

int listenOn(const QString &address, int port, int *boundPort)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Only dotted IPv4 text parses; anything else fails with EINVAL, so the caller's message names
    // the bad address.
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr) != 1) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof addr;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        // errno is saved across close so the caller reports why bind, listen or getsockname
        // failed.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    *boundPort = ntohs(addr.sin_port);
    return fd;
}

QString peerName(const sockaddr_in &peer)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(peer.sin_port));
}

} // namespace

LineServers::LineServers(Backend &backend)
    : m_backend(backend), m_stopFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

LineServers::~LineServers()
{
    stop();
    closeListeners();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void LineServers::closeListeners()
{
    for (const Listener &listener : m_listeners)
        ::close(listener.fd);
    m_listeners.clear();
}

bool LineServers::bindAll(const QStringList &addresses, int port, QString *error)
{
    int wanted = port;
    for (const QString &address : addresses) {
        int bound = 0;
        const int fd = listenOn(address, wanted, &bound);
        if (fd < 0) {
            const int saved = errno;
            closeListeners();
            if (error)
                *error = QStringLiteral("cannot listen on %1:%2: %3")
                             .arg(address)
                             .arg(wanted)
                             .arg(QString::fromLocal8Bit(std::strerror(saved)));
            errno = saved;
            return false;
        }
        m_listeners.push_back({address, fd});
        // With port 0 the first bind picks a free port and every later address must take that same
        // one; e.g. if the first gets 41234, the rest ask for 41234.
        wanted = bound;
    }
    m_port = wanted;
    return true;
}

bool LineServers::listen(const QStringList &addresses, int port, QString *error)
{
    if (m_stopFd < 0) {
        if (error)
            *error = QStringLiteral("no stop signal: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    closeListeners();
    // No addresses means no line servers: listening() stays false and start does nothing.
    if (addresses.isEmpty())
        return true;
    // A fixed port gets one try; port 0 retries only on EADDRINUSE, with a fresh pick each time.
    for (int attempt = 0; attempt < (port == 0 ? kPickAttempts : 1); ++attempt) {
        if (bindAll(addresses, port, error))
            return true;
        if (errno != EADDRINUSE)
            break;
    }
    return false;
}

void LineServers::start()
{
    if (m_listeners.empty() || m_acceptThread.joinable())
        return;
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

void LineServers::stop()
{
    if (m_stopFd >= 0) {
        const uint64_t one = 1;
        // The eventfd stays readable once written and nothing here reads it, so every poll on it,
        // now or later, sees the stop.
        [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    }
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // Once the accept thread is joined no worker can be added, so joining all of them here waits
    // for every session, each of which has seen the stop descriptor.
    reap(true);
}

void LineServers::acceptLoop()
{
    std::vector<pollfd> fds;
    fds.push_back({m_stopFd, POLLIN, 0});
    for (const Listener &listener : m_listeners)
        fds.push_back({listener.fd, POLLIN, 0});
    for (;;) {
        for (pollfd &p : fds)
            p.revents = 0;
        // Wake now and then to join the threads of ended connections.
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR)
            return;
        // Index 0 is the stop descriptor; listener i sits at index i+1, matching m_listeners[i].
        if (fds[0].revents != 0)
            return;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents != 0)
                accept(m_listeners[i - 1]);
        }
        reap(false);
    }
}

void LineServers::accept(const Listener &listener)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd =
        ::accept4(listener.fd, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // The count includes sessions still running, so with 64 live the next connection is closed
    // without a word.
    if (m_ledger.liveTotal() >= kMaxConnections) {
        LogLine(QStringLiteral("line %1: refused a connection: too many at once")
                    .arg(listener.address));
        ::close(fd);
        return;
    }
    LineSessionSetup setup;
    setup.fd = fd;
    setup.stopFd = m_stopFd;
    setup.server = listener.address;
    setup.peer = peerName(peer);
    setup.clientAddress = nextClientAddress();
    setup.fault = m_faults.lookup(listener.address);

    // Counted here, so the limit above sees the connection before its thread runs.
    m_ledger.opened(setup.server);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, setup, done] {
        LineSession(setup, m_backend, m_ledger).run();
        // Both run on the worker after the session returns and before done is set, so reap never
        // joins a thread that is still reporting.
        m_ledger.closed(setup.server);
        // A hung-up link no longer counts as a session of its account.
        m_backend.linkEnded(setup.server, setup.clientAddress);
        done->store(true);
    });
    m_workers.push_back({std::move(thread), std::move(done)});
}

void LineServers::reap(bool all)
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

QString LineServers::nextClientAddress()
{
    // 10.77.1.2 to 10.77.250.251: never the network, broadcast or server address.
    const unsigned n = m_clients++ % (250 * 250);
    return QStringLiteral("10.77.%1.%2").arg(1 + n / 250).arg(2 + n % 250);
}

bool LineServers::setFault(const QString &server, const LineFault &fault)
{
    return m_faults.set(server, fault);
}

void LineServers::reset()
{
    // Live counts stay, as they belong to connections still open.
    m_faults.clear();
    m_ledger.clearLogins();
}

QJsonObject LineServers::report() const
{
    QJsonObject out = m_ledger.report();
    QJsonArray servers;
    for (const Listener &listener : m_listeners)
        servers.append(listener.address);
    out.insert(QStringLiteral("port"), m_port);
    out.insert(QStringLiteral("servers"), servers);
    return out;
}

} // namespace voltari::backend
