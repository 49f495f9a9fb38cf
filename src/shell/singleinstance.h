#pragma once

// One client per user session: a lock file in the user's runtime folder names the client
// that runs. A second start hands over to it instead of running (its start-up would remove
// the first one's routes from the journal), asking it with SIGUSR1 to show its window.

#include <QLockFile>
#include <QString>

#include <csignal>

namespace voltari {

// The signal a second start sends to the running client.
constexpr int kShowRequestSignal = SIGUSR1;

class SingleInstance {
public:
    // lockPath: by default "voltari.lock" in the user's runtime folder.
    explicit SingleInstance(const QString &lockPath = defaultLockPath());

    enum class Claim {
        First,       // this process is the client now
        Running,     // another client holds the lock
        Unavailable, // no lock could be made: run, as nothing says another client runs
    };
    Claim claim();

    // Asks the running client to show itself; false when it cannot be reached.
    bool askRunningToShow();

    static QString defaultLockPath();

private:
    QLockFile m_lock;
};

} // namespace voltari
