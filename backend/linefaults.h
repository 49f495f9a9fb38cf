#pragma once

// Faults that tests switch on per line server, to show how the dialler copes with a line
// that refuses, never answers, closes, drops or is slow.

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace voltari::backend {

enum class LineFaultMode {
    None,
    Refuse, // every login is refused with 691
    Silent, // the connection is accepted and never answered
    Close,  // the connection is closed as soon as it is accepted
    Drop,   // the link comes up and is cut after afterMs
    Slow    // every step of the set-up waits delayMs
};

struct LineFault {
    LineFaultMode mode = LineFaultMode::None;
    int delayMs = 0; // before every set-up step, in any mode that answers
    int afterMs = 0; // Drop: time from "UP" to the cut
};

std::optional<LineFaultMode> ParseLineFaultMode(const QString &name);

class LineFaultTable {
public:
    // server: a line server address, or "*" for every line. Mode None removes the fault.
    // False for an empty server.
    bool set(const QString &server, const LineFault &fault);
    void clear();
    // The fault of the server, else the "*" fault, else none.
    LineFault lookup(const QString &server) const;

private:
    mutable std::mutex m_mutex;
    std::map<QString, LineFault> m_faults;
};

} // namespace voltari::backend
