#pragma once

// The daemon's listening socket and its connections: checks every peer's credentials, reads
// frames, answers hello, and hands requests to the operation families.

#include "helper/helperops.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include <sys/types.h>

namespace voltari::helper {

struct ServerOptions {
    QString socketPath;
    gid_t group = 0;         // members of this group may connect
    unsigned socketMode = 0660;
};

class HelperServer : public QObject {
    Q_OBJECT
public:
    explicit HelperServer(ServerOptions options, QObject *parent = nullptr);
    ~HelperServer() override;

    // Families are asked in the order added; the server does not own them.
    void addOps(HelperOps *ops);
    // Binds the socket (a stale one is replaced), sets its group and mode, listens.
    // False with a message on failure.
    bool listen(QString *error);
    // Closes every connection (each family sees peerGone, then lastPeerGone once) and the
    // socket.
    void shutdown();
    int peerCount() const;

private:
    struct Connection;
    void acceptPending();
    void readFrom(Connection *connection);
    void dispatch(Connection *connection, const QJsonObject &request);
    void send(Connection *connection, const QJsonObject &message);
    // An event for one client, if it is still connected.
    void sendTo(quint64 peerId, const QByteArray &frame);
    void flush(Connection *connection);
    bool isOpen(const Connection *connection) const;
    void drop(Connection *connection);

    ServerOptions m_options;
    int m_listenFd = -1;
    std::unique_ptr<QObject> m_notifier;
    std::vector<HelperOps *> m_ops;
    std::vector<std::unique_ptr<Connection>> m_connections;
    quint64 m_nextPeerId = 1;
};

} // namespace voltari::helper
