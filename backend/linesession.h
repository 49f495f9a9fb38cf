#pragma once

// The server's side of one line-protocol connection (backend/README.md): the set-up
// steps, the login, the link addresses and the trickle of traffic until either side
// hangs up. Runs on a thread of its own; the line's fault was looked up at accept time.

#include "backend/backend.h"
#include "backend/linefaults.h"
#include "backend/lineledger.h"
#include "backend/linepeer.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace voltari::backend {

struct LineSessionSetup {
    int fd = -1;           // the accepted connection; the session closes it
    int stopFd = -1;       // readable once the back end stops
    QString server;        // the address the client dialled
    QString peer;          // the client's address and port, for the log
    QString clientAddress; // the link address given to the client
    LineFault fault;
};

class LineSession {
public:
    LineSession(const LineSessionSetup &setup, const Backend &backend, LineLedger &ledger);

    void run();

    static constexpr auto kLoginWait = std::chrono::seconds(30);
    static constexpr auto kTrickleInterval = std::chrono::milliseconds(250);
    static constexpr int kTrickleBytes = 1024;

private:
    // Each returns false once the session is over.
    // Waits the fault's delay (a client may only hang up meanwhile), then sends.
    bool step(const QByteArray &message);
    bool login();
    void trickle();
    // Logs why the session ends; says goodbye when the back end stops. Always false.
    bool ended(LinePeer::Event event);
    bool hungUp(const QByteArray &line);
    void log(const QString &what) const;

    LineSessionSetup m_setup;
    const Backend &m_backend;
    LineLedger &m_ledger;
    LinePeer m_peer;
};

} // namespace voltari::backend
