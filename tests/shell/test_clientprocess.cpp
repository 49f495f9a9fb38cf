// The client as a process: logout, shutdown and kill end it through its exit sequence with
// exit code 0, and a second start hands over to the first. Every client runs offscreen with
// folders of its own, inside the test's network namespace, so that its start-up sees only
// that route table.
#include "netcfg/netnssandbox.h"
#include "netcfg/routejournal.h"
#include "platform/linux/jsonregistrystore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <vector>

extern char **environ;

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

class ClientProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        VOLTARI_REQUIRE_SANDBOX(sandbox);
        ASSERT_TRUE(m_dir.isValid());
        for (const char *sub : {"home", "config", "data", "cache", "run", "user", "machine"})
            ASSERT_TRUE(QDir().mkpath(path(sub)));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        for (const pid_t pid : m_started) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    QString path(const char *sub) const { return m_dir.filePath(QString::fromLatin1(sub)); }

    pid_t startClient()
    {
        std::vector<QByteArray> env = {
            "QT_QPA_PLATFORM=offscreen",
            "VOLTARI_NO_WEBENGINE=1",
            "HOME=" + path("home").toLocal8Bit(),
            "XDG_CONFIG_HOME=" + path("config").toLocal8Bit(),
            "XDG_DATA_HOME=" + path("data").toLocal8Bit(),
            "XDG_CACHE_HOME=" + path("cache").toLocal8Bit(),
            "XDG_RUNTIME_DIR=" + path("run").toLocal8Bit(),
            "VOLTARI_USER_HIVE_DIR=" + path("user").toLocal8Bit(),
            "VOLTARI_MACHINE_HIVE_DIR=" + path("machine").toLocal8Bit(),
            // No session bus: nothing outside the test is asked anything.
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + path("run").toLocal8Bit() + "/no-bus",
            "PATH=" + qgetenv("PATH"),
        };
        std::vector<char *> envp;
        for (QByteArray &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        QByteArray program(VOLTARI_CLIENT_BIN);
        char *argv[] = {program.data(), nullptr};

        const QByteArray log =
            m_dir.filePath(u"client-%1.log"_s.arg(m_started.size())).toLocal8Bit();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        m_started.push_back(pid);
        return pid;
    }

    // The client holds the session's lock and catches SIGTERM.
    bool waitUntilRunning(pid_t pid)
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (::waitpid(pid, nullptr, WNOHANG) != 0)
                return false;
            if (holdsLock(pid) && catches(pid, SIGTERM))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    bool holdsLock(pid_t pid) const
    {
        QFile lock(path("run") + u"/voltari.lock"_s);
        return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == pid;
    }

    static bool catches(pid_t pid, int signalNumber)
    {
        QFile status(u"/proc/%1/status"_s.arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
        }
        return false;
    }

    // The wait status once the process has ended, or nothing after the time-out.
    static std::optional<int> waitForExit(pid_t pid, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return status;
            QThread::msleep(50);
        }
        return std::nullopt;
    }

    static std::string describe(std::optional<int> status)
    {
        if (!status)
            return "still running";
        if (WIFSIGNALED(*status))
            return "killed by signal " + std::to_string(WTERMSIG(*status));
        return "exit code " + std::to_string(WEXITSTATUS(*status));
    }

    void addJournaledRoute(RegistryStore &machine, const QString &network, const RouteSpec &route)
    {
        ASSERT_TRUE(sandbox.ip(
            {u"route"_s, u"add"_s, network, u"via"_s, u"192.168.1.1"_s, u"proto"_s, u"static"_s}));
        RecordRoutes(machine, std::vector<RouteSpec>{route});
    }

    static constexpr quint32 kGateway = 0xC0A80101u; // 192.168.1.1
    test::NetnsSandbox sandbox;

private:
    QTemporaryDir m_dir;
    std::vector<pid_t> m_started;
};

TEST_F(ClientProcess, LogoutShutdownAndKillEndTheClientWithExitCodeZero)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t client = startClient();
        ASSERT_GT(client, 0);
        EXPECT_TRUE(waitUntilRunning(client)) << signalNumber;
        ASSERT_EQ(::kill(client, signalNumber), 0);
        const std::optional<int> status = waitForExit(client, 30000);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "signal " << signalNumber << ": " << describe(status);
    }
}

TEST_F(ClientProcess, ASecondStartHandsOverAndLeavesTheFirstOnesRoutes)
{
    // A client that was killed left a route; the first start removes it, and has then
    // finished its start-up.
    JsonRegistryStore machine(path("user"), path("machine"));
    const QStringList clean = sandbox.mainTable();
    addJournaledRoute(machine, u"172.16.0.0/12"_s, {0xAC100000u, 0xFFF00000u, kGateway, 0, 0});
    const pid_t first = startClient();
    ASSERT_GT(first, 0);
    const QDeadlineTimer deadline(30000);
    while (sandbox.mainTable() != clean && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_EQ(sandbox.mainTable(), clean);

    // Now the first client's dial adds a route and journals it.
    addJournaledRoute(machine, u"10.0.0.0/8"_s, {0x0A000000u, 0xFF000000u, kGateway, 0, 0});
    const QStringList table = sandbox.mainTable();

    const pid_t second = startClient();
    ASSERT_GT(second, 0);
    const std::optional<int> status = waitForExit(second, 30000);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(status);
    EXPECT_EQ(sandbox.mainTable(), table);
    EXPECT_EQ(JournalRoutes(machine).size(), 1u);
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first client still runs";

    ASSERT_EQ(::kill(first, SIGTERM), 0);
    const std::optional<int> firstStatus = waitForExit(first, 30000);
    EXPECT_TRUE(firstStatus && WIFEXITED(*firstStatus) && WEXITSTATUS(*firstStatus) == 0)
        << describe(firstStatus);
}

} // namespace
} // namespace voltari
