#pragma once

// Runs the built voltari-helper as a child of the calling thread, so it lives in that
// thread's network and mount namespaces, with its socket, state and runtime folders in a
// temporary folder of its own. Stopped (SIGTERM, then SIGKILL) in the destructor; dies with
// the test process.

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <sys/types.h>

namespace voltari::test {

class HelperProcess {
public:
    struct Options {
        gid_t group = 0;           // 0: a group no one here is in
        QString socketMode = QStringLiteral("0660");
        QStringList environment;   // extra NAME=value for the daemon (VOLTARI_PPPD, ...)
        QString stateDir;          // empty: a folder of the temporary folder
        QString logFile;           // empty: the test's stderr
    };

    // A group id that no user on the machine has: members are made by setgroups().
    static constexpr gid_t kTestGroup = 47813;

    HelperProcess();
    ~HelperProcess();
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // Starts the daemon and waits (up to 10 s) for its socket to accept.
    bool start(const Options &options, QString *error = nullptr);
    // SIGTERM and wait (the daemon cleans up); SIGKILL after 10 s. The wait status, or -1.
    int stop();
    // SIGKILL and wait: a daemon that could not clean up.
    int kill();

    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    QString socketPath() const;
    QString stateDir() const { return m_stateDir; }
    QString runtimeDir() const;

private:
    QTemporaryDir m_dir;
    QString m_stateDir;
    pid_t m_pid = -1;
};

// Runs body in a forked child that dropped to uid/gid 65534 with the given supplementary
// groups; the child's exit code is body's result (0 = success). Returns the exit code, or
// -1 when the child could not run or was killed.
int RunAsUnprivileged(const std::vector<gid_t> &groups, const std::function<int()> &body);

} // namespace voltari::test
