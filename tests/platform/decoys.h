#pragma once

// Decoy service hosts: copies of the stand-in pppd named "svchost.exe" that wait to be
// ended, and a view of the real process table that shows and ends only them, so a test
// never touches a process it did not start.

#include "platform/linux/procprocesstable.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

extern char **environ;

namespace voltari::test {

class Decoys {
public:
    // The program copied as <folder>/<name>.
    explicit Decoys(const QString &program, const QString &name = QStringLiteral("svchost.exe"))
    {
        m_path = m_dir.filePath(name);
        m_ready =
            QFile::copy(program, m_path) &&
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Decoys()
    {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    Decoys(const Decoys &) = delete;
    Decoys &operator=(const Decoys &) = delete;

    bool ready() const { return m_ready; }
    const QString &path() const { return m_path; }

    // Starts one with these arguments; its id, or -1. It is running when this returns.
    qint64 start(const QStringList &args)
    {
        std::vector<QByteArray> words{QFile::encodeName(m_path)};
        for (const QString &arg : args)
            words.push_back(arg.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        m_pids.push_back(pid);
        // Until exec has happened /proc still shows the test's own name.
        const QString comm = QStringLiteral("/proc/%1/comm").arg(pid);
        for (int i = 0; i < 500; ++i) {
            QFile file(comm);
            if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "svchost.exe")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pid;
    }

    // True when the decoy was ended by SIGKILL (reaped here); false while it runs.
    bool killed(qint64 id)
    {
        const auto it = std::find(m_pids.begin(), m_pids.end(), pid_t(id));
        if (it == m_pids.end())
            return false;
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 200 && done == 0; ++i) {
            done = ::waitpid(pid_t(id), &status, WNOHANG);
            if (done == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (done != pid_t(id))
            return false;
        m_pids.erase(it);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    bool running(qint64 id) const
    {
        if (std::find(m_pids.begin(), m_pids.end(), pid_t(id)) == m_pids.end())
            return false;
        siginfo_t info{};
        return ::waitid(P_PID, id_t(id), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ready = false;
    std::vector<pid_t> m_pids;
};

// The real table, limited to the given processes.
class OwnProcesses final : public ProcessTable {
public:
    explicit OwnProcesses(std::set<qint64> ids) : m_ids(std::move(ids)) {}

    std::vector<ProcessEntry> snapshot() override
    {
        std::vector<ProcessEntry> mine;
        for (const ProcessEntry &entry : m_real.snapshot()) {
            if (m_ids.count(entry.id))
                mine.push_back(entry);
        }
        return mine;
    }
    std::optional<QString> commandLine(qint64 id) override { return m_real.commandLine(id); }
    bool terminate(qint64 id) override { return m_ids.count(id) && m_real.terminate(id); }

private:
    std::set<qint64> m_ids;
    ProcProcessTable m_real;
};

} // namespace voltari::test
