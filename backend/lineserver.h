#pragma once

// The simulated line servers: one listening socket per loopback line address, all on
// one port. Every connection speaks the line protocol (backend/README.md) on a thread of
// its own. Listeners are made once at start; a reloaded fixture changes who may log in,
// not where the servers listen.

#include "backend/backend.h"
#include "backend/linefaults.h"
#include "backend/lineledger.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>
#include <memory>
#include <thread>
#include <vector>

namespace voltari::backend {

class LineServers {
public:
    explicit LineServers(Backend &backend);
    ~LineServers();
    LineServers(const LineServers &) = delete;
    LineServers &operator=(const LineServers &) = delete;

    // Binds every address (dotted IPv4) on the port; port 0 picks one free port for all.
    // False with a reason in error.
    bool listen(const QStringList &addresses, int port, QString *error);
    bool listening() const { return !m_listeners.empty(); }
    int port() const { return m_port; }

    void start();
    // Hangs up every connection (the client reads "BYE") and waits for every thread.
    void stop();

    bool setFault(const QString &server, const LineFault &fault);
    // Clears the faults and the login record.
    void reset();
    // {"port", "servers": [...], "live": {...}, "logins": [...]}
    QJsonObject report() const;

    // Connections beyond this many at once are closed at once.
    static constexpr int kMaxConnections = 64;
    // Lines beyond this many addresses get no server: each takes a descriptor, and large
    // catalogues are for measuring, not dialling.
    static constexpr int kMaxServers = 256;

private:
    struct Listener {
        QString address;
        int fd = -1;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    bool bindAll(const QStringList &addresses, int port, QString *error);
    void closeListeners();
    void acceptLoop();
    void accept(const Listener &listener);
    // Joins the threads of finished connections (all of them when stopping).
    void reap(bool all);
    QString nextClientAddress();

    Backend &m_backend;
    LineFaultTable m_faults;
    LineLedger m_ledger;
    std::vector<Listener> m_listeners;
    int m_port = 0;
    int m_stopFd = -1;
    std::thread m_acceptThread;
    std::list<Worker> m_workers; // the accept thread's, until stop() has joined it
    unsigned m_clients = 0;
};

} // namespace voltari::backend
