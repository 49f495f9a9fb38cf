#pragma once

// Faults that tests switch on per port and path, to show how the client copes with a
// back end that is down, slow, empty or broken.

#include "backend/backend.h"

#include <QString>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace voltari::backend {

enum class FaultMode {
    None,
    Down,
    Slow,
    Empty,
    Body,
    Status500,
    // Hostile answers (hostile.h)
    Binary,
    Oversize,
    Trickle,
    WrongType,
    Truncated,
    CloseMidBody,
};

struct Fault {
    FaultMode mode = FaultMode::None;
    int delayMs = 0;
    QString body;
};

std::optional<FaultMode> ParseFaultMode(const QString &name);

class FaultTable {
public:
    // port: "check", "fallback" or "both"; path: an exact request path or "*".
    // Mode None removes the fault. False for an unknown port.
    bool set(const QString &port, const QString &path, const Fault &fault);
    void clear();
    // The fault for the exact path, else the port's "*" fault, else none.
    Fault lookup(PortRole port, const QString &path) const;

    // Waits up to ms, returning early once shutDown() was called, so a slow answer
    // never holds up the end of the server. False once it was called.
    bool sleep(int ms);
    void shutDown();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_shuttingDown = false;
    std::map<std::pair<PortRole, QString>, Fault> m_faults;
};

} // namespace voltari::backend
