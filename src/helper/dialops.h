#pragma once

// The daemon's dialling operations: a pppd dialler per user (its entries and files in a
// folder of that user's own), links that belong to the connection that dialled them, and
// their progress sent to that connection as events. Runs on the daemon's main thread.

#include "helper/eventrelay.h"
#include "helper/helperops.h"
#include "platform/linux/pppdialup.h"

#include <map>
#include <memory>
#include <set>

namespace voltari {
class ProcessTable;
}

namespace voltari::helper {

// At the daemon's start: ends the dialling programs that a daemon which was killed left
// running (an argument of theirs names a file in a user's folder of runtimeFolder) and
// removes those folders with the entries in them. Returns how many processes it ended.
int EndLeftoverDials(const QString &runtimeFolder, ProcessTable &processes, qint64 ownId);

class DialOps : public HelperOps {
public:
    // base.runtimeFolder holds a folder u<uid> (0700) per user.
    explicit DialOps(PppDialOptions base);
    ~DialOps() override;

    QStringList ops() const override;
    OpReply handle(const Peer &peer, const QString &op, const QJsonObject &args) override;
    // Hangs up the connection's links and deletes the entries it wrote.
    void peerGone(const Peer &peer) override;
    void lastPeerGone() override;

    // How long a hang-up waits for a link of a client that went away.
    static constexpr int kPeerGoneWaitMs = 1000;

private:
    struct User {
        std::unique_ptr<PppDialUp> dialup;
        std::map<QString, quint64> entryWriters; // entry name → the connection that wrote it last
        std::set<quint64> peers;
    };
    struct Link {
        quintptr dialHandle = 0; // the dialler's
        QString entryName;
    };
    using Links = std::map<quint64, Link>; // by the daemon's handle

    User &userOf(const Peer &peer);
    OpReply writeEntry(const Peer &peer, User &user, const QJsonObject &args);
    OpReply deleteEntry(const Peer &peer, User &user, const QJsonObject &args);
    OpReply dial(const Peer &peer, User &user, const QJsonObject &args);
    OpReply linkOp(const Peer &peer, User &user, const QString &op, const QJsonObject &args);
    OpReply firstActive(const Peer &peer, User &user);

    const PppDialOptions m_base;
    EventRelay m_relay; // outlives the diallers, whose links report through it
    std::map<uid_t, User> m_users;
    std::map<quint64, Links> m_links; // by connection
    quint64 m_nextHandle = 1;
};

} // namespace voltari::helper
