/*
 * Runs the daemon's Unix socket. listen binds it with restricted permissions, acceptPending admits
 * only peers that PeerAllowed passes, and each Connection reads frames, dispatches them and queues
 * replies for non-blocking sends. A client must say hello with the protocol version before any op;
 * each op then goes to the first registered family whose ops() names it. drop tells every family
 * the client is gone and, when no allowed client remains, calls lastPeerGone on each; shutdown
 * does this for all connections and then closes the listening socket.
 */
#include "helper/helperserver.h"

#include "helper/peerpolicy.h"
#include "platform/helper/helperframe.h"

#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace voltari::helper {

namespace {

// A client that reads nothing is dropped rather than let the daemon's memory grow.
constexpr qsizetype kMaxQueued = 2 * kMaxFrame;

// Reads errno when called, so it must come right after the failing system call.
QString systemMessage(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Starts with room for 64 groups; on ERANGE the code takes size as the length needed and retries
// once at that plus one; any other failure, or ERANGE twice, gives an empty list.
std::vector<gid_t> peerGroups(int fd)
{
    std::vector<gid_t> groups(64);
    for (int attempt = 0; attempt < 2; ++attempt) {
        socklen_t size = socklen_t(groups.size() * sizeof(gid_t));
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &size) == 0) {
            groups.resize(size / sizeof(gid_t));
            return groups;
        }
        if (errno != ERANGE)
            break;
        groups.resize(size / sizeof(gid_t) + 1);
    }
    return {};
}

// What an administrator reads in the journal (the unit's stderr).
void logLine(const QString &line)
{
    std::fprintf(stderr, "voltari-helper: %s\n", qPrintable(line));
}

// Ops listed here are logged only when refused; the list must follow the families' read-only ops.
bool isQuery(const QString &op)
{
    static const QStringList queries{
        QStringLiteral("link.status"),      QStringLiteral("link.addresses"),
        QStringLiteral("link.counters"),    QStringLiteral("dns.own"),
        QStringLiteral("dns.inPlace"),      QStringLiteral("entry.read"),
        QStringLiteral("entry.exists"),     QStringLiteral("dial.firstActive"),
        QStringLiteral("dial.readiness")};
    return queries.contains(op);
}

} // namespace

// allowed is true for each stored connection, greeted turns true after a hello of the right
// version, and outgoing holds encoded bytes the socket has not taken yet.
struct HelperServer::Connection {
    int fd = -1;
    bool allowed = false;
    bool greeted = false;
    Peer peer;
    FrameReader frames;
    QByteArray outgoing;
    QSocketNotifier *readable = nullptr;
    QSocketNotifier *writable = nullptr;
};

HelperServer::HelperServer(ServerOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
}

HelperServer::~HelperServer()
{
    shutdown();
}

void HelperServer::addOps(HelperOps *ops)
{
    m_ops.push_back(ops);
}

// acceptPending stores only allowed connections, so this equals the number stored.
int HelperServer::peerCount() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const auto &c) { return c->allowed; }));
}

bool HelperServer::listen(QString *error)
{
    const QByteArray path = QFile::encodeName(m_options.socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room in sun_path for a terminating zero; address was zeroed, so the copy
    // stays terminated.
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path)) {
        *error = QStringLiteral("socket path too long or empty");
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);

    // Only a stale socket is replaced; any other file there is not ours to remove.
    struct stat existing {};
    if (::lstat(path.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            *error = QStringLiteral("%1 exists and is not a socket").arg(m_options.socketPath);
            return false;
        }
        ::unlink(path.constData());
    }

    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        *error = systemMessage("socket");
        return false;
    }
    // Nobody may connect between bind and the chown/chmod below.
    const mode_t previous = ::umask(0177);
    const bool bound =
        ::bind(m_listenFd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::umask(previous);
    if (!bound) {
        *error = systemMessage("bind");
        ::close(std::exchange(m_listenFd, -1));
        return false;
    }
    // Group and mode come from the options; any failure here closes and unlinks the socket so no
    // half-set-up socket stays.
    if (::chown(path.constData(), uid_t(-1), m_options.group) != 0 ||
        ::chmod(path.constData(), mode_t(m_options.socketMode)) != 0 ||
        ::listen(m_listenFd, 16) != 0) {
        *error = systemMessage("socket set-up");
        ::close(std::exchange(m_listenFd, -1));
        ::unlink(path.constData());
        return false;
    }
    // Clients are accepted only when this notifier fires; m_notifier owns it.
    auto *notifier = new QSocketNotifier(qintptr(m_listenFd), QSocketNotifier::Read);
    connect(notifier, &QSocketNotifier::activated, this, &HelperServer::acceptPending);
    m_notifier.reset(notifier);
    return true;
}

void HelperServer::shutdown()
{
    // Each drop removes the front connection, so the loop ends; those drops already call peerGone
    // and, on the last one, lastPeerGone.
    while (!m_connections.empty())
        drop(m_connections.front().get());
    if (m_listenFd >= 0) {
        m_notifier.reset();
        ::close(std::exchange(m_listenFd, -1));
        ::unlink(QFile::encodeName(m_options.socketPath).constData());
        // Runs whenever the server was listening, even if no client ever connected.
        for (HelperOps *ops : m_ops)
            ops->lastPeerGone();
    }
}

void HelperServer::acceptPending()
{
    for (;;) {
        // Accepts until accept4 fails, normally with EAGAIN once the non-blocking backlog is
        // empty.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ucred credentials{};
        socklen_t size = sizeof(credentials);
        const bool known =
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0;
        const std::vector<gid_t> groups = known ? peerGroups(fd) : std::vector<gid_t>{};
        // A socket whose credentials cannot be read is refused like a peer outside the group;
        // credentials were zeroed, so its log line then shows uid 0 and pid 0.
        if (!known || !PeerAllowed(credentials.uid, credentials.gid, groups, m_options.group)) {
            logLine(QStringLiteral("refused uid %1 pid %2 (not in the group)")
                        .arg(credentials.uid)
                        .arg(credentials.pid));
            const QByteArray refusal = EncodeFrame(RefusedReply(
                0, QString::fromLatin1(refusal::Denied),
                QStringLiteral("only root and members of the helper's group may use it")));
            // Best effort: the socket is fresh, so the refusal fits its buffer.
            (void)::send(fd, refusal.constData(), std::size_t(refusal.size()), MSG_NOSIGNAL);
            ::close(fd);
            continue;
        }

        auto connection = std::make_unique<Connection>();
        Connection *raw = connection.get();
        raw->fd = fd;
        raw->allowed = true;
        // Ids rise from m_nextPeerId and are never reused, so a late event for a dropped client
        // matches nothing in sendTo.
        raw->peer.id = m_nextPeerId++;
        raw->peer.uid = credentials.uid;
        raw->peer.gid = credentials.gid;
        raw->peer.pid = credentials.pid;
        const quint64 peerId = raw->peer.id;
        QPointer<HelperServer> self(this);
        // The sender holds a QPointer and the id, not the Connection, so it does nothing once the
        // connection or the server is gone.
        raw->peer.sendEvent = [self, peerId](const QJsonObject &event) {
            if (self)
                self->sendTo(peerId, EncodeFrame(event));
        };
        raw->readable = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
        // raw stays valid while the connection is stored; drop disables and deletes both notifiers
        // before the Connection is freed.
        connect(raw->readable, &QSocketNotifier::activated, this, [this, raw] { readFrom(raw); });
        raw->writable = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write);
        // The write notifier starts off; flush turns it on only while bytes remain queued.
        raw->writable->setEnabled(false);
        connect(raw->writable, &QSocketNotifier::activated, this, [this, raw] { flush(raw); });
        logLine(QStringLiteral("client %1: uid %2 pid %3")
                    .arg(peerId)
                    .arg(credentials.uid)
                    .arg(credentials.pid));
        m_connections.push_back(std::move(connection));
    }
}

void HelperServer::readFrom(Connection *connection)
{
    char buffer[65536];
    const ssize_t n = ::recv(connection->fd, buffer, sizeof(buffer), 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // n == 0 is the peer's orderly close; any error other than EINTR or EAGAIN drops the
    // connection too.
    if (n <= 0) {
        drop(connection);
        return;
    }
    connection->frames.append(QByteArray(buffer, qsizetype(n)));
    while (auto request = connection->frames.next()) {
        dispatch(connection, *request);
        // dispatch may drop and free the connection, so it is checked as still stored before the
        // next frame.
        if (!isOpen(connection))
            return;
    }
    // A framing error ends the connection, after every complete frame before it was handled.
    if (connection->frames.failed())
        drop(connection);
}

bool HelperServer::isOpen(const Connection *connection) const
{
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [connection](const auto &c) { return c.get() == connection; });
}

void HelperServer::dispatch(Connection *connection, const QJsonObject &request)
{
    const auto id = ReadI64(request.value(QStringLiteral("id")));
    const auto op = ReadString(request.value(QStringLiteral("op")));
    // A refusal with id 0 answers no request, so request ids must be at least 1.
    if (!id || *id < 1 || !op) {
        // Without a usable id no reply can be matched: the stream is of no use.
        send(connection, RefusedReply(0, QString::fromLatin1(refusal::Malformed),
                                      QStringLiteral("a request needs an id and an op")));
        drop(connection);
        return;
    }
    if (!connection->greeted) {
        // Before hello any other op is refused but the connection stays open; a wrong version
        // closes it.
        if (*op != u"hello") {
            send(connection, RefusedReply(*id, QString::fromLatin1(refusal::Hello),
                                          QStringLiteral("say hello first")));
            return;
        }
        if (ReadI64(request.value(QStringLiteral("version"))) != kProtocolVersion) {
            send(connection, RefusedReply(*id, QString::fromLatin1(refusal::Version),
                                          QStringLiteral("this helper speaks version %1")
                                              .arg(kProtocolVersion)));
            drop(connection);
            return;
        }
        connection->greeted = true;
        QJsonArray names;
        // The hello reply lists every op of every family, in the order the families were added.
        for (const HelperOps *ops : m_ops) {
            for (const QString &name : ops->ops())
                names.append(name);
        }
        send(connection, OkReply(*id, QJsonObject{{QStringLiteral("version"), kProtocolVersion},
                                                  {QStringLiteral("ops"), names}}));
        return;
    }
    // The first family that names the op handles it; a later family with the same name is never
    // reached.
    for (HelperOps *ops : m_ops) {
        if (!ops->ops().contains(*op))
            continue;
        const OpReply reply = ops->handle(connection->peer, *op, request);
        // The op only: arguments may hold a password. Queries the client polls stay quiet.
        if (!reply.ok || !isQuery(*op))
            logLine(QStringLiteral("client %1: %2%3")
                    .arg(connection->peer.id)
                    .arg(*op, reply.ok ? QString() : QStringLiteral(" refused: ") + reply.message));
        send(connection, reply.ok ? OkReply(*id, reply.result)
                                  : RefusedReply(*id, reply.code, reply.message));
        return;
    }
    send(connection, RefusedReply(*id, QString::fromLatin1(refusal::UnknownOp),
                                  QStringLiteral("no operation %1").arg(*op)));
}

void HelperServer::send(Connection *connection, const QJsonObject &message)
{
    connection->outgoing.append(EncodeFrame(message));
    flush(connection);
}

// Finds the connection by peer id; when it is gone the frame is silently dropped.
void HelperServer::sendTo(quint64 peerId, const QByteArray &frame)
{
    for (const auto &connection : m_connections) {
        if (connection->peer.id == peerId) {
            connection->outgoing.append(frame);
            flush(connection.get());
            return;
        }
    }
}

void HelperServer::flush(Connection *connection)
{
    // Sends until the queue is empty or the socket is full; after EAGAIN the write notifier sends
    // the rest.
    while (!connection->outgoing.isEmpty()) {
        const ssize_t n = ::send(connection->fd, connection->outgoing.constData(),
                                 std::size_t(connection->outgoing.size()), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            // The peer is gone; its read side reports the end.
            connection->outgoing.clear();
            break;
        }
        connection->outgoing.remove(0, qsizetype(n));
    }
    // The cap is checked after sending, so only bytes the socket refused count: a client that
    // stops reading is dropped once more than kMaxQueued bytes wait.
    if (connection->outgoing.size() > kMaxQueued) {
        drop(connection);
        return;
    }
    connection->writable->setEnabled(!connection->outgoing.isEmpty());
}

void HelperServer::drop(Connection *connection)
{
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [connection](const auto &c) { return c.get() == connection; });
    if (found == m_connections.end())
        return;
    // The connection leaves m_connections first, so isOpen reports it closed and a nested drop of
    // the same pointer returns early.
    std::unique_ptr<Connection> gone = std::move(*found);
    m_connections.erase(found);
    // Notifiers may be the ones whose signal is running now.
    gone->readable->setEnabled(false);
    gone->writable->setEnabled(false);
    gone->readable->deleteLater();
    gone->writable->deleteLater();
    ::close(gone->fd);
    // Only allowed connections were ever shown to the families, so only they are reported gone.
    if (!gone->allowed)
        return;
    logLine(QStringLiteral("client %1: gone").arg(gone->peer.id));
    for (HelperOps *ops : m_ops)
        ops->peerGone(gone->peer);
    // When this was the last allowed client, every family puts the system back.
    if (peerCount() == 0) {
        for (HelperOps *ops : m_ops)
            ops->lastPeerGone();
    }
}

} // namespace voltari::helper
