/*
 * Keeps one client per user folder: construction takes the instance lock and, when it is held
 * here, listens on the folder's local socket. A later start calls askRunningClientToShow, which
 * sends "show\n" and expects "shown\n". The serving side answers that exact line and then emits
 * showRequested. Any other line, or more than kMaxLine bytes without a line end, aborts the
 * connection.
 */
#include "shell/singleinstance.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>

namespace voltari {

namespace {
const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
constexpr qint64 kMaxLine = 64;
} // namespace

SingleInstance::SingleInstance(const QString &userHiveDir, QObject *parent)
    : QObject(parent), m_lock(userHiveDir), m_channel(InstanceLock::channelPath(userHiveDir))
{
    // A lock that cannot be made still counts as first, but only the Held state listens below.
    m_first = m_lock.state() != InstanceLock::State::HeldElsewhere;
    if (m_lock.state() == InstanceLock::State::Held)
        listen();
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // UserAccessOption restricts the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock: a socket left there belongs to a client that is gone.
    QLocalServer::removeServer(m_channel);
    if (!m_server->listen(m_channel)) {
        // Later starts still stop at the lock; they only cannot reach this window.
        qWarning("voltari: cannot listen on %s: %s", qUtf8Printable(m_channel),
                 qUtf8Printable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Several connections can be pending at one signal, so all of them are taken.
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // Each socket deletes itself once disconnected, both after the answer and after an abort.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxLine)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(kMaxLine);
        if (line != kShow) {
            socket->abort();
            return;
        }
        socket->write(kShown);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT showRequested();
    });
}

bool SingleInstance::askRunningClientToShow(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_channel);
    // Each wait below has its own timeoutMs, so the whole exchange can take longer than one
    // timeout. Without a listening client this connect already fails.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        if (socket.bytesAvailable() > kMaxLine)
            return false;
    }
    return socket.readLine(kMaxLine) == kShown;
}

} // namespace voltari
