#pragma once

// The running processes: a snapshot in the system's order, each process's full command
// line, and ending a process.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace voltari {

struct ProcessEntry {
    qint64 id = 0;
    QString name; // the executable's file name
};

class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    virtual std::vector<ProcessEntry> snapshot() = 0;
    // The arguments joined by single spaces; nothing when the process is gone or unreadable.
    virtual std::optional<QString> commandLine(qint64 id) = 0;
    // Ends the process at once; false when it could not be ended.
    virtual bool terminate(qint64 id) = 0;
};

} // namespace voltari
