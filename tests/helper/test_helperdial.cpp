// Dialling through voltari-helper: the pppd dialler's tests through the client's proxy,
// requests the real client never sends, users kept apart, and what happens when the client
// or the daemon goes away mid-connection. The daemon dials the stand-in pppd inside the
// test's own network namespace.
#include "dialsample.h"
#include "netcfg/netnssandbox.h"
#include "platform/dialtesthelpers.h"
#include "platform/dialtexts.h"
#include "platform/helper/dialcodec.h"
#include "platform/helper/helperclient.h"
#include "platform/helper/helperdialup.h"
#include "platform/helper/helperframe.h"
#include "platform/linux/pppfiles.h"
#include "platform/pppdialtests.h"
#include "support/filebytes.h"
#include "support/helperprocess.h"
#include "support/privatemounts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voltari {
namespace {

using helper::CallResult;
using helper::HelperClient;
using test::HelperProcess;
using test::PppDialTest;
using test::PppLinkTest;

// The uid whose folder the unprivileged client's entries are expected in.
constexpr uid_t kNobody = 65534;

QStringList StandInEnvironment(const PppDialOptions &options)
{
    return {QStringLiteral("VOLTARI_PPPD=") + options.programs.pppd,
            QStringLiteral("VOLTARI_PPTP=") + options.programs.pptp,
            QStringLiteral("VOLTARI_XL2TPD=") + options.programs.xl2tpd};
}

// Each user's files sit in a folder named u followed by the uid under the daemon's runtime
// directory. For example, uid 1000 gives <runtime>/u1000.
QString UserFolder(const HelperProcess &daemon, uid_t uid)
{
    return daemon.runtimeDir() + QStringLiteral("/u%1").arg(uid);
}

// Mounts of the test's own with a private /etc/resolv.conf: all that the daemon's DNS
// clean-up could reach, were it to run.
struct PrivateResolver {
    // Writes a one-line resolv.conf into a temporary folder and binds it over /etc/resolv.conf in
    // the test's private mounts. The && chain tries the bind only when the folder and mounts are
    // usable, and leaves ready false if any step fails.
    PrivateResolver()
    {
        const QString resolv = files.filePath(QStringLiteral("resolv.conf"));
        test::PutFile(resolv, QByteArrayLiteral("nameserver 192.168.1.1\n"));
        ready = files.isValid() && mounts.ready() &&
                mounts.bind(resolv, QStringLiteral("/etc/resolv.conf"));
    }
    test::PrivateMounts mounts;
    QTemporaryDir files;
    bool ready = false;
};

// The daemon and the client's connection to it, kept while the proxy lives; the connection
// goes before the daemon, the daemon before its mounts.
struct RunningDaemon {
    PrivateResolver resolver;
    HelperProcess process;
    std::shared_ptr<HelperClient> client;
};

class ThroughHelper : public test::PppDialBackend {
public:
    const char *name() const override { return "ThroughHelper"; }
    bool needsSandbox() const override { return true; }
    test::DialUpUnderTest make(const PppDialOptions &options, const QTemporaryDir &) const override
    {
        // Each dialler under test gets its own daemon and resolver. Failures are reported but the
        // object is still returned, so the shared test body runs and reports what then breaks.
        auto daemon = std::make_shared<RunningDaemon>();
        if (!daemon->resolver.ready)
            ADD_FAILURE() << "private mounts: " << daemon->resolver.mounts.failure().toStdString();
        HelperProcess::Options start;
        // The stand-in reads its settings from the environment the daemon has now.
        start.environment = StandInEnvironment(options);
        QString error;
        if (!daemon->process.start(start, &error))
            ADD_FAILURE() << "voltari-helper: " << error.toStdString();
        // The client is made even when the start failed; its calls then fail like those of a
        // missing daemon.
        daemon->client = std::make_shared<HelperClient>(daemon->process.socketPath());
        // The RunningDaemon is the third element, so the daemon and its mounts live exactly as
        // long as the dial-up under test.
        return {std::make_shared<HelperDialUp>(daemon->client),
                UserFolder(daemon->process, ::getuid()), daemon};
    }
};

const ThroughHelper kThroughHelper;

// Runs the shared pppd dialler suites against this backend.
INSTANTIATE_TEST_SUITE_P(Pppd, PppDialTest, ::testing::Values(&kThroughHelper), test::BackendName);
INSTANTIATE_TEST_SUITE_P(Pppd, PppLinkTest, ::testing::Values(&kThroughHelper), test::BackendName);

// The processes running program whose parent is parent.
std::vector<pid_t> ChildrenRunning(pid_t parent, const QString &program)
{
    std::vector<pid_t> found;
    const QString canonical = QFileInfo(program).canonicalFilePath();
    // Processes that vanish during the scan fail to open their stat and are skipped.
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = pid_t(name.toInt(&numeric));
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": comm may hold anything but not the last ')'.
        const QByteArray text = stat.readAll();
        // Skipping the last ')' and the space after it makes field 0 the state and field 1 the
        // ppid. For example, "42 (a) b) S 7 ..." leaves "S 7 ...", so the ppid is 7.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toInt() != parent)
            continue;
        // Canonical paths on both sides make a symlinked program path match the process's exe.
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == canonical)
            found.push_back(pid);
    }
    return found;
}

bool ProcessGone(pid_t pid)
{
    // A process counts as gone only once its /proc entry is removed, so an unreaped zombie still
    // counts as present.
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

QStringList FilesUnder(const QString &folder)
{
    QStringList files;
    // Lists full paths of every entry below the folder, hidden ones and subfolders included, but
    // not the folder itself.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The client program with its arguments, made before any fork.
class ClientProgram {
public:
    // The argv is built before forking, so the child only calls dup2, execv and _exit. m_argv
    // points into m_words' strings, so m_words must not change after construction.
    explicit ClientProgram(const QStringList &args)
    {
        m_words.push_back(VOLTARI_DIAL_CLIENT);
        for (const QString &arg : args)
            m_words.push_back(arg.toStdString());
        for (std::string &word : m_words)
            m_argv.push_back(word.data());
        m_argv.push_back(nullptr);
    }
    // In a forked child: stdin and stdout from in and out (-1: kept), then the program.
    [[noreturn]] void exec(int in, int out) const
    {
        // dup2 onto stdin or stdout clears close-on-exec on the new descriptor. That way the child
        // keeps only the pipe ends it was handed.
        if (in >= 0)
            ::dup2(in, STDIN_FILENO);
        if (out >= 0)
            ::dup2(out, STDOUT_FILENO);
        ::execv(m_argv[0], m_argv.data());
        ::_exit(127);
    }

private:
    std::vector<std::string> m_words;
    std::vector<char *> m_argv;
};

// Reads the byte the client writes when it has got so far; 0 when it did not.
char ReadReport(int fd)
{
    char byte = 0;
    pollfd one{fd, POLLIN, 0};
    // Waits up to 20 s. A timeout, a poll error, or end of file all give 0, so the client must
    // report with a nonzero byte; the tests expect 1.
    if (::poll(&one, 1, 20000) != 1 || ::read(fd, &byte, 1) != 1)
        return 0;
    return byte;
}

QJsonObject EntryArgs(const DialEntry &entry)
{
    // Carries the password, as the client's own entry requests do.
    return {{QStringLiteral("entry"), helper::DialEntryToJson(entry, helper::WithPassword::Yes)}};
}

class HelperDialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a network namespace sandbox or private mounts the test is skipped rather than
        // failed.
        VOLTARI_REQUIRE_SANDBOX(m_sandbox);
        VOLTARI_REQUIRE_MOUNTS(m_resolver.mounts);
        ASSERT_TRUE(m_resolver.ready);
        PppDialOptions options;
        options.programs.pppd = QStringLiteral(VOLTARI_STANDIN_PPPD);
        options.programs.xl2tpd = QStringLiteral(VOLTARI_STANDIN_PPPD);
        HelperProcess::Options start;
        // The daemon is started for the test group, so unprivileged members of it can connect.
        start.group = HelperProcess::kTestGroup;
        start.environment = StandInEnvironment(options);
        QString error;
        ASSERT_TRUE(m_daemon.start(start, &error)) << error.toStdString();
        m_client = std::make_shared<HelperClient>(m_daemon.socketPath());
    }

    test::NetnsSandbox m_sandbox;
    PrivateResolver m_resolver;
    HelperProcess m_daemon;
    std::shared_ptr<HelperClient> m_client;
};

TEST_F(HelperDialTest, HostileRequestsAreRefusedAndChangeNothing)
{
    // Takes a captureless lambda as a plain function pointer, changes one field of the sample
    // entry, and wraps it as a request.
    const auto entryWith = [](void (*change)(DialEntry &)) {
        DialEntry entry = test::SampleDialEntry();
        change(entry);
        return EntryArgs(entry);
    };
    // Overwrites one JSON field after encoding, so values that DialEntry's own types could not
    // hold, such as a number for the name, reach the daemon.
    const auto withField = [](const char *field, const QJsonValue &value) {
        QJsonObject entry =
            helper::DialEntryToJson(test::SampleDialEntry(), helper::WithPassword::Yes);
        entry.insert(QLatin1String(field), value);
        return QJsonObject{{QStringLiteral("entry"), entry}};
    };
    struct Case {
        const char *what;
        const char *op;
        QJsonObject args;
        const char *refusal;
    };
    // Invalid is expected for well-formed requests with disallowed values, such as climbing names,
    // control characters or option-like servers. Malformed is expected for a missing or wrongly
    // typed field.
    const Case cases[] = {
        {"climbing name", "entry.write",
         entryWith([](DialEntry &e) { e.name = QStringLiteral("../x"); }),
         helper::refusal::Invalid},
        {"control character", "entry.write",
         entryWith([](DialEntry &e) { e.name = QStringLiteral("a\x01"); }),
         helper::refusal::Invalid},
        {"empty name", "entry.write", entryWith([](DialEntry &e) { e.name.clear(); }),
         helper::refusal::Invalid},
        {"long name", "entry.write", entryWith([](DialEntry &e) { e.name = QString(300, u'n'); }),
         helper::refusal::Invalid},
        {"server as option", "entry.write",
         entryWith([](DialEntry &e) { e.phoneNumber = QStringLiteral("-x"); }),
         helper::refusal::Invalid},
        {"server with space", "entry.write",
         entryWith([](DialEntry &e) { e.phoneNumber = QStringLiteral("a b"); }),
         helper::refusal::Invalid},
        {"server with command", "entry.write",
         entryWith([](DialEntry &e) { e.phoneNumber = QStringLiteral("1.2.3.4;reboot"); }),
         helper::refusal::Invalid},
        {"no entry", "entry.write", {}, helper::refusal::Malformed},
        {"name a number", "entry.write", withField("name", 7), helper::refusal::Malformed},
        {"unknown protocol", "entry.write", withField("protocol", QStringLiteral("ipsec")),
         helper::refusal::Malformed},
        {"flag as text", "entry.write", withField("allowPap", QStringLiteral("yes")),
         helper::refusal::Malformed},
        {"read climbing",
         "entry.read",
         {{QStringLiteral("name"), QStringLiteral("../x")}},
         helper::refusal::Invalid},
        {"read a number", "entry.read", {{QStringLiteral("name"), 5}}, helper::refusal::Malformed},
        {"delete with slash",
         "entry.delete",
         {{QStringLiteral("name"), QStringLiteral("/etc/passwd")}},
         helper::refusal::Invalid},
        {"dial no name", "dial", {}, helper::refusal::Malformed},
        {"dial with slash",
         "dial",
         {{QStringLiteral("name"), QStringLiteral("a/b")}},
         helper::refusal::Invalid},
        {"handle as text",
         "link.status",
         {{QStringLiteral("handle"), QStringLiteral("x")}},
         helper::refusal::Malformed},
        {"negative handle",
         "link.counters",
         {{QStringLiteral("handle"), -1}},
         helper::refusal::Malformed},
        {"hang up without wait",
         "link.hangUp",
         {{QStringLiteral("handle"), 1}},
         helper::refusal::Malformed},
        {"fractional wait",
         "link.hangUp",
         {{QStringLiteral("handle"), 1}, {QStringLiteral("waitMs"), 1.5}},
         helper::refusal::Malformed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CallResult result = m_client->call(QLatin1String(c.op), c.args);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, QLatin1String(c.refusal)) << result.message.toStdString();
    }
    // Nothing was written anywhere: the user's folder is empty, nothing beside it.
    EXPECT_EQ(FilesUnder(m_daemon.runtimeDir()), QStringList({UserFolder(m_daemon, ::getuid())}));
    // The sample entry was never written, so it must not exist after the refused writes.
    const CallResult exists = m_client->call(
        QStringLiteral("entry.exists"), {{QStringLiteral("name"), test::SampleDialEntry().name}});
    ASSERT_TRUE(exists.ok());
    EXPECT_FALSE(exists.result->value(QStringLiteral("exists")).toBool());

    // A wait beyond the cap is served (capped), not refused.
    const CallResult hangUp = m_client->call(
        QStringLiteral("link.hangUp"),
        {{QStringLiteral("handle"), 1}, {QStringLiteral("waitMs"), double(qint64(1) << 50)}});
    ASSERT_TRUE(hangUp.ok()) << hangUp.error.toStdString();
    EXPECT_EQ(hangUp.result->value(QStringLiteral("error")).toInt(), dialerror::InvalidHandle);
}

TEST_F(HelperDialTest, AHandleOfAnotherConnectionIsUnknown)
{
    HelperDialUp mine(m_client);
    test::ProgressRecorder progress;
    quintptr handle = 0;
    ASSERT_TRUE(test::DialSampleUp(mine, progress, handle));
    // The daemon's own handle is read so the other connection can use the exact number.
    const auto active = m_client->call(QStringLiteral("dial.firstActive"));
    ASSERT_TRUE(active.ok());
    const auto daemonHandle =
        helper::ActiveConnectionFromJson(active.result->value(QStringLiteral("active")));
    ASSERT_TRUE(daemonHandle);

    // A second connection from the same user; handles are looked up only among a connection's own
    // links.
    HelperClient other(m_daemon.socketPath());
    const QJsonObject theirs{{QStringLiteral("handle"), helper::U64Value(daemonHandle->handle)}};
    const CallResult status = other.call(QStringLiteral("link.status"), theirs);
    ASSERT_TRUE(status.ok());
    // An unknown handle reads as Disconnected with no error, and hang-up answers InvalidHandle.
    // Nothing reveals that the link exists.
    EXPECT_EQ(helper::LinkStatusFromJson(*status.result)->state, dialstate::Disconnected);
    EXPECT_EQ(helper::LinkStatusFromJson(*status.result)->error, 0);
    const CallResult addresses = other.call(QStringLiteral("link.addresses"), theirs);
    ASSERT_TRUE(addresses.ok());
    EXPECT_TRUE(addresses.result->value(QStringLiteral("addresses")).isNull());
    QJsonObject hangUp = theirs;
    hangUp.insert(QStringLiteral("waitMs"), 1000);
    const CallResult hungUp = other.call(QStringLiteral("link.hangUp"), hangUp);
    ASSERT_TRUE(hungUp.ok());
    EXPECT_EQ(hungUp.result->value(QStringLiteral("error")).toInt(), dialerror::InvalidHandle);
    const CallResult otherActive = other.call(QStringLiteral("dial.firstActive"));
    ASSERT_TRUE(otherActive.ok());
    EXPECT_TRUE(otherActive.result->value(QStringLiteral("active")).isNull());

    // Untouched for its owner.
    EXPECT_EQ(mine.status(handle).state, dialstate::Connected);
    // The owner still sees its link connected and can hang it up normally.
    EXPECT_EQ(mine.hangUp(handle, 5000), 0);
}

TEST_F(HelperDialTest, OneUsersEntriesAreInvisibleToAnother)
{
    HelperDialUp root(m_client);
    const QString rootName = QStringLiteral("root's");
    const QString nobodyName = QStringLiteral("nobody's");
    ASSERT_EQ(root.writeEntry(test::SampleDialEntry(rootName)), 0);

    // Close-on-exec keeps these pipes out of the client, apart from the two ends dup2 places on
    // its stdin and stdout.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe2(toParent, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    const ClientProgram visitor(
        {QStringLiteral("visit"), m_daemon.socketPath(), rootName, nobodyName});
    int childResult = -1;
    // The report must be read while the client still runs, so the run that yields its exit status
    // happens on a separate thread, joined after the release.
    std::thread child([&] {
        childResult = test::RunAsUnprivileged(
            {HelperProcess::kTestGroup}, [&]() -> int { visitor.exec(toChild[0], toParent[1]); });
    });
    // The client writes 1 once nobody's entry is written, then waits for a byte on its stdin
    // before finishing.
    const bool written = ReadReport(toParent[0]) == 1;
    EXPECT_TRUE(written);
    if (written) {
        EXPECT_FALSE(root.entryExists(nobodyName));
        // The entry lands in uid 65534's folder and never in the daemon owner's folder.
        EXPECT_TRUE(QFile::exists(PppFiles(UserFolder(m_daemon, kNobody)).optionsFile(nobodyName)));
        EXPECT_FALSE(
            QFile::exists(PppFiles(UserFolder(m_daemon, ::getuid())).optionsFile(nobodyName)));
    }
    const char release = 1;
    EXPECT_EQ(::write(toChild[1], &release, 1), 1);
    child.join();
    EXPECT_EQ(childResult, 0);
    for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
    // The other user's calls left this one's entry alone; theirs went with their connection.
    EXPECT_TRUE(root.entryExists(rootName));
    EXPECT_TRUE(
        test::eventually([&] { return FilesUnder(UserFolder(m_daemon, kNobody)).isEmpty(); }));
}

TEST_F(HelperDialTest, AnUnprivilegedMemberDialsThroughTheDaemon)
{
    const ClientProgram dialler({QStringLiteral("dial"), m_daemon.socketPath()});
    // The dialling client exits 0 once it has dialled through the daemon.
    EXPECT_EQ(test::RunAsUnprivileged({HelperProcess::kTestGroup},
                                      [&]() -> int { dialler.exec(-1, -1); }),
              0);
    // Without the group the daemon does not serve it: no dial-up facility for it.
    const ClientProgram stranger({QStringLiteral("refused"), m_daemon.socketPath()});
    // In this mode the client exits 0 when it finds it is not served. A success here means the
    // refusal was seen.
    EXPECT_EQ(test::RunAsUnprivileged({}, [&]() -> int { stranger.exec(-1, -1); }), 0);
}

TEST_F(HelperDialTest, AClientKilledMidConnectionLeavesNoPppdAndNoEntry)
{
    const ClientProgram holder({QStringLiteral("hold"), m_daemon.socketPath()});
    // Its own connection's clean-up, and the one when the last client has gone.
    for (const bool otherClient : {true, false}) {
        SCOPED_TRACE(otherClient ? "another client stays" : "the last client");
        std::optional<HelperClient> other;
        if (otherClient) {
            other.emplace(m_daemon.socketPath());
            ASSERT_TRUE(other->open());
        }
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t client = ::fork();
        ASSERT_GE(client, 0);
        if (client == 0)
            holder.exec(-1, ready[1]);
        ::close(ready[1]);
        EXPECT_EQ(ReadReport(ready[0]), 1);
        ::close(ready[0]);
        const std::vector<pid_t> pppd =
            ChildrenRunning(m_daemon.pid(), QStringLiteral(VOLTARI_STANDIN_PPPD));
        EXPECT_EQ(pppd.size(), 1u);
        const QString folder = UserFolder(m_daemon, ::getuid());
        EXPECT_TRUE(QFile::exists(PppFiles(folder).optionsFile(test::SampleDialEntry().name)));

        ::kill(client, SIGKILL);
        ::waitpid(client, nullptr, 0);
        for (const pid_t pid : pppd)
            EXPECT_TRUE(test::eventually([&] { return ProcessGone(pid); })) << "pppd " << pid;
        EXPECT_TRUE(test::eventually([&] { return FilesUnder(folder).isEmpty(); }))
            << FilesUnder(folder).join(u' ').toStdString();
    }
}

TEST_F(HelperDialTest, ADaemonThatGoesAwayIsADropForTheClient)
{
    enum class End { Stopped, Killed };
    for (const End end : {End::Stopped, End::Killed}) {
        SCOPED_TRACE(end == End::Stopped ? "stopped" : "killed");
        // Each round after the first finds the daemon stopped or killed by the previous one and
        // starts it again.
        if (!m_daemon.isRunning()) {
            HelperProcess::Options start;
            PppDialOptions options;
            options.programs.pppd = QStringLiteral(VOLTARI_STANDIN_PPPD);
            start.environment = StandInEnvironment(options);
            ASSERT_TRUE(m_daemon.start(start));
        }
        HelperDialUp dialup(m_client);
        test::ProgressRecorder progress;
        quintptr handle = 0;
        ASSERT_TRUE(test::DialSampleUp(dialup, progress, handle));
        const std::vector<pid_t> pppd =
            ChildrenRunning(m_daemon.pid(), QStringLiteral(VOLTARI_STANDIN_PPPD));
        EXPECT_EQ(pppd.size(), 1u);
        if (end == End::Stopped)
            m_daemon.stop();
        else
            m_daemon.kill();

        // Losing the daemon must reach the client as exactly one Disconnected report, with the
        // standard text.
        ASSERT_TRUE(progress.waitFor(dialerror::Disconnected));
        EXPECT_EQ(progress.textOf(dialerror::Disconnected), DialErrorText(dialerror::Disconnected));
        const LinkStatus status = dialup.status(handle);
        EXPECT_EQ(status.state, dialstate::Disconnected);
        EXPECT_EQ(status.error, dialerror::Disconnected);
        // Afterwards the dial-up reads like a missing facility. Hanging up the dropped handle
        // still returns 0.
        EXPECT_EQ(dialup.readiness(), dialerror::CannotLoad);
        EXPECT_FALSE(dialup.firstActive());
        EXPECT_EQ(dialup.hangUp(handle, 1000), 0);
        const auto states = progress.states();
        EXPECT_EQ(std::count(states.begin(), states.end(), quint16(dialerror::Disconnected)), 1);

        // A stopping daemon hangs up; a killed one leaves its pppd and the entry, which its
        // next start ends and removes.
        const QString folder = UserFolder(m_daemon, ::getuid());
        // A killed daemon leaves its pppd and files behind, and the restart below is what ends and
        // removes them. In the stopped round the loops after this block only confirm that stopping
        // already did so.
        if (end == End::Killed) {
            for (const pid_t pid : pppd)
                EXPECT_FALSE(ProcessGone(pid)) << "pppd " << pid;
            EXPECT_FALSE(FilesUnder(folder).isEmpty());
            HelperProcess::Options start;
            PppDialOptions options;
            options.programs.pppd = QStringLiteral(VOLTARI_STANDIN_PPPD);
            start.environment = StandInEnvironment(options);
            ASSERT_TRUE(m_daemon.start(start));
        }
        for (const pid_t pid : pppd)
            EXPECT_TRUE(test::eventually([&] { return ProcessGone(pid); })) << "pppd " << pid;
        EXPECT_TRUE(FilesUnder(folder).isEmpty()) << FilesUnder(folder).join(u' ').toStdString();
    }
}

TEST(HelperDialAlone, NoDaemonIsAMissingDialUpFacility)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The socket path names nothing in a fresh temporary folder, so every call finds no daemon.
    HelperDialUp dialup(std::make_shared<HelperClient>(dir.filePath(QStringLiteral("none.sock"))));
    EXPECT_EQ(dialup.readiness(), dialerror::CannotLoad);
    EXPECT_EQ(dialup.writeEntry(test::SampleDialEntry()), dialerror::CannotLoad);
    EXPECT_FALSE(dialup.entryExists(test::SampleDialEntry().name));
    quintptr handle = 0;
    EXPECT_EQ(dialup.dial(test::SampleDialEntry().name, nullptr, handle), dialerror::CannotLoad);
    // Without a daemon, status reads Disconnected and hang-up gives InvalidHandle, rather than
    // CannotLoad as the entry and dial calls do.
    EXPECT_EQ(dialup.status(7).state, dialstate::Disconnected);
    EXPECT_EQ(dialup.hangUp(7, 100), dialerror::InvalidHandle);
}

} // namespace
} // namespace voltari
