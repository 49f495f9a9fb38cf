// The client as a process: what log-out, shut-down and kill do to it, and a second start
// for the same user.
#include "netcfg/routejournal.h"
#include "platform/envguard.h"
#include "platform/instancelock.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/backendprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Default time limit in milliseconds for a client to start and reach a waited-for state.
constexpr int kStartMs = 90000;

// One client process with its own preference folders, on the offscreen platform.
class Client {
public:
    // Each name gets its own user and machine folders, key file and browser folder under the
    // shared temporary folder, so clients with different names share no preferences.
    Client(const QTemporaryDir &state, const QString &name, bool webEngine)
        : m_userDir(state.filePath(name + u"/user"_s)),
          m_machineDir(state.filePath(name + u"/machine"_s))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Inherited display, bus and client variables are removed, so only the values set here
        // reach the child.
        for (const char *var : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                "VOLTARI_DEMO_SCRIPT", "VOLTARI_NO_WEBENGINE"})
            env.remove(QLatin1String(var));
        // The offscreen platform lets the client show its windows without a display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"VOLTARI_USER_HIVE_DIR"_s, m_userDir);
        env.insert(u"VOLTARI_MACHINE_HIVE_DIR"_s, m_machineDir);
        env.insert(u"VOLTARI_KEY_FILE"_s, state.filePath(name + u"/protection.key"_s));
        env.insert(u"VOLTARI_BROWSER_DIR"_s, state.filePath(name + u"/browser"_s));
        env.insert(u"QT_LOGGING_RULES"_s, u"qt.webenginecontext.info=false"_s);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        webEngine = false; // the browser engine trips the sanitizers inside itself
#endif
        if (!webEngine)
            env.insert(u"VOLTARI_NO_WEBENGINE"_s, u"1"_s);
        m_process.setProcessEnvironment(env);
        // Standard output is discarded. Standard error is the read channel collected into
        // m_output.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setReadChannel(QProcess::StandardError);
    }

    // A client still running at the end of a test is killed and waited for, so it cannot outlive
    // the test.
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void setEnv(const QString &name, const QString &value)
    {
        // Reads back the stored environment, so values set before start accumulate. The process
        // receives them when start runs.
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert(name, value);
        m_process.setProcessEnvironment(env);
    }

    // A scripted login as demo / demo123 that leaves the main window open.
    void logInToHold(const test::BackendProcess &backend, const QTemporaryDir &state)
    {
        setEnv(u"VOLTARI_CHECK_HOST"_s, backend.checkHost());
        setEnv(u"VOLTARI_FALLBACK_HOST"_s, backend.fallbackHost());
        setEnv(u"VOLTARI_DEMO_SCRIPT"_s, u"1"_s);
        setEnv(u"VOLTARI_DEMO_HOLD"_s, u"1"_s);
        setEnv(u"VOLTARI_SCREENSHOT_DIR"_s, state.filePath(u"shots"_s));
    }

    bool start()
    {
        // Starts the client binary named by VOLTARI_CLIENT_BIN, with no arguments.
        m_process.start(QStringLiteral(VOLTARI_CLIENT_BIN), {});
        return m_process.waitForStarted();
    }

    bool waitForOutput(const QByteArray &text, int timeoutMs = kStartMs)
    {
        QElapsedTimer clock;
        clock.start();
        // m_output is never cleared, so text seen by an earlier call already counts.
        while (!m_output.contains(text)) {
            // Gives up when the limit passes or when the process has ended without printing the
            // text.
            if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return false;
            // Waits at most 200 ms per round, then appends whatever standard error holds.
            m_process.waitForReadyRead(200);
            m_output += m_process.readAllStandardError();
        }
        return true;
    }

    // Waits for the end; -1 when it did not end by itself or did not exit normally.
    int waitForExitCode(int timeoutMs = 30000)
    {
        if (!m_process.waitForFinished(timeoutMs))
            return -1;
        m_output += m_process.readAllStandardError();
        // A death by signal or a crash counts as -1, like a time-out, so the SIGKILL test below
        // expects -1.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Sends the signal straight to the child's process id.
    void signal(int number)
    {
        ::kill(pid_t(m_process.processId()), number);
    }
    bool running() const
    {
        return m_process.state() == QProcess::Running;
    }
    QString output() const
    {
        return QString::fromLocal8Bit(m_output);
    }
    QString userDir() const
    {
        return m_userDir;
    }
    std::unique_ptr<JsonRegistryStore> hives() const
    {
        // A new store over the same folders reads what the client wrote to disk.
        return std::make_unique<JsonRegistryStore>(m_userDir, m_machineDir);
    }

    // Until the client answers on its channel (it holds the lock by then). A socket file
    // left by a killed client takes no connections.
    bool waitUntilListening(int timeoutMs = kStartMs)
    {
        // The channel is derived from the user folder, so clients on the same folder meet on the
        // same channel.
        const QString channel = InstanceLock::channelPath(m_userDir);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QLocalSocket probe;
            probe.connectToServer(channel);
            // Each round uses a fresh socket and gives it 200 ms to connect, then sleeps 20 ms.
            if (probe.waitForConnected(200))
                return true;
            // Stops when the limit passes or the client has ended.
            if (clock.elapsed() > timeoutMs || !running())
                return false;
            QThread::msleep(20);
        }
    }

private:
    QString m_userDir;
    QString m_machineDir;
    QProcess m_process;
    QByteArray m_output;
};

class ClientProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        ASSERT_TRUE(QDir().mkpath(runtimeDir()));
        // The runtime folder is made readable, writable and enterable by its owner only.
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The guard sets XDG_RUNTIME_DIR for the test's lifetime. Each Client copies the
        // environment when constructed, so clients made after SetUp inherit it.
        runtime = std::make_unique<test::EnvGuard>("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
    }

    QString runtimeDir() const { return state.filePath(u"runtime"_s); }

    // Starts a client on the folders of name; it should hand over and end with code 0.
    // Returns what it said.
    QString secondStart(const QString &name)
    {
        // The second client runs without the browser engine.
        Client second(state, name, false);
        if (!second.start())
            return u"(did not start)"_s;
        const int code = second.waitForExitCode();
        // A non-zero code or an abnormal exit is written in front of the output, so the contains
        // checks fail with the reason shown.
        return code == 0 ? second.output() : u"(exit code %1) "_s.arg(code) + second.output();
    }

    QTemporaryDir state;
    std::unique_ptr<test::EnvGuard> runtime;
};

// Reads a saved position from the machine hive. nullopt tells a missing value apart from an empty
// one.
std::optional<QString> position(JsonRegistryStore &hives, const QString &name)
{
    const QString key = u"SOFTWARE\\vpnclient"_s;
    if (!hives.valueExists(RegistryHive::LocalMachine, key, name))
        return std::nullopt;
    return hives.readString(RegistryHive::LocalMachine, key, name);
}

TEST_F(ClientProcess, ExitSignalsRunTheExitSequenceAndEndWithCodeZero)
{
    test::BackendProcess backend;
    QString error;
    ASSERT_TRUE(backend.start(QStringLiteral(VOLTARI_DEMO_FIXTURE), &error)) << error.toStdString();

    // Each signal gets a fresh client on its own folders, named from the signal number, for
    // example "run15" for SIGTERM on Linux.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        Client client(state, u"run"_s + QString::number(signalNumber), true);
        client.logInToHold(backend, state);
        ASSERT_TRUE(client.start());
        // The scripted login prints this once the main window is open and held.
        ASSERT_TRUE(client.waitForOutput("holding the main window open"))
            << client.output().toStdString();

        client.signal(signalNumber);
        EXPECT_EQ(client.waitForExitCode(), 0) << client.output().toStdString();
        // The exit sequence saved the positions of the area and line boxes.
        const auto hives = client.hives();
        // Both saved positions are "0".
        EXPECT_EQ(position(*hives, u"AREACombobox2"_s), u"0"_s);
        EXPECT_EQ(position(*hives, u"IPCombobox2"_s), u"0"_s);
    }
}

TEST_F(ClientProcess, ASecondStartHandsOverAndLeavesTheRunningClientAlone)
{
    Client first(state, u"one"_s, false);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitUntilListening()) << first.output().toStdString();

    // A route the first client journaled (the second one's start-up must not touch it).
    const RouteSpec journaled{0xC6336400, 0xFFFFFF00, 0xC0000201, 1, 7}; // 198.51.100.0/24
    // The route is written into the first client's folders before the second start.
    RecordRoutes(*first.hives(), std::span(&journaled, 1));

    // The second start on the same folders must hand over to the first client and end with code 0.
    const QString said = secondStart(u"one"_s);
    EXPECT_TRUE(
        said.contains(u"voltari: already running for this user; its window was brought to the "
                      u"front\n"_s))
        << said.toStdString();
    EXPECT_TRUE(first.running());
    // The journaled route is still there as a single entry.
    EXPECT_EQ(JournalRoutes(*first.hives()).size(), 1u);

    // Another preference folder is another client, and it is reached the same way.
    Client other(state, u"two"_s, false);
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.waitUntilListening()) << other.output().toStdString();
    // The second start on "two" reaches the client running on "two", not the one on "one".
    EXPECT_TRUE(secondStart(u"two"_s).contains(u"brought to the front"_s));
    EXPECT_TRUE(other.running());

    // Ended during the login: code 0, and no positions are saved.
    first.signal(SIGTERM);
    other.signal(SIGTERM);
    EXPECT_EQ(first.waitForExitCode(), 0) << first.output().toStdString();
    EXPECT_EQ(other.waitForExitCode(), 0) << other.output().toStdString();
    // Checked on the first client only.
    EXPECT_FALSE(position(*first.hives(), u"AREACombobox2"_s).has_value());
}

TEST_F(ClientProcess, AKilledClientDoesNotBlockTheNextStart)
{
    Client killed(state, u"one"_s, false);
    ASSERT_TRUE(killed.start());
    ASSERT_TRUE(killed.waitUntilListening());
    killed.signal(SIGKILL);
    // SIGKILL is not a normal exit, so the code is -1.
    EXPECT_EQ(killed.waitForExitCode(), -1);
    // The killed client's socket file is left behind.
    EXPECT_TRUE(QFileInfo::exists(InstanceLock::channelPath(killed.userDir())));

    Client next(state, u"one"_s, false);
    ASSERT_TRUE(next.start());
    // The next client on the same folders starts listening despite the stale file, and a second
    // start reaches it.
    ASSERT_TRUE(next.waitUntilListening()) << next.output().toStdString();
    const QString said = secondStart(u"one"_s);
    EXPECT_TRUE(said.contains(u"brought to the front"_s)) << said.toStdString();
    EXPECT_TRUE(next.running());
    next.signal(SIGTERM);
    EXPECT_EQ(next.waitForExitCode(), 0) << next.output().toStdString();
}

} // namespace
} // namespace voltari
