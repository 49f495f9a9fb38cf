#pragma once

// One family of the daemon's operations (routes, DNS, L2TP preparation, dialling). The
// server hands each request to the family that names its op, on the daemon's main thread.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

namespace voltari::helper {

// A connected client, as the kernel named it when it connected.
struct Peer {
    quint64 id = 0; // unique for the daemon's life
    uid_t uid = 0;
    gid_t gid = 0;
    pid_t pid = 0;
    // Sends an event to this client; does nothing once the client is gone. Main thread only:
    // other threads hand their events over through an EventRelay.
    std::function<void(const QJsonObject &event)> sendEvent;
};

struct OpReply {
    bool ok = true;
    QString code; // refusal code when !ok
    QString message;
    QJsonObject result;

    static OpReply done(QJsonObject result = {}) { return {true, {}, {}, std::move(result)}; }
    static OpReply malformed(QString why) { return {false, QStringLiteral("malformed"), std::move(why), {}}; }
    static OpReply invalid(QString why) { return {false, QStringLiteral("invalid"), std::move(why), {}}; }
};

class HelperOps {
public:
    virtual ~HelperOps() = default;
    // The op names this family handles.
    virtual QStringList ops() const = 0;
    virtual OpReply handle(const Peer &peer, const QString &op, const QJsonObject &args) = 0;
    // The client disconnected: undo what it left (its routes, its links).
    virtual void peerGone(const Peer &) {}
    // No client is left (also when the daemon stops): put the system back.
    virtual void lastPeerGone() {}
};

} // namespace voltari::helper
