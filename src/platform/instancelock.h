#pragma once

// One client per user session. The lock is an exclusive lock on a file in the user's
// preference folder, so clients with different preference folders (tests, ./run.sh) do
// not exclude each other. The system drops it when the process ends, however it ends.

#include <QString>

namespace voltari {

class InstanceLock {
public:
    enum class State {
        Held,          // this process is the client of the folder
        HeldElsewhere, // another running process holds it
        Unavailable,   // the lock file cannot be made: nothing to enforce with
    };

    // Takes the lock at once, without waiting.
    explicit InstanceLock(const QString &userHiveDir);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    State state() const { return m_state; }

    // Address of the local socket through which a second start reaches the running client:
    // in XDG_RUNTIME_DIR when set, else in the temporary folder under the user's id; the
    // name is derived from the absolute preference folder.
    static QString channelPath(const QString &userHiveDir);

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace voltari
