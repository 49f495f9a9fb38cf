/*
 * Runs one dial as a child process and turns what it observes into dial states. runLink prepares
 * the per-dial folder and spawns pppd or xl2tpd with its output on a pipe. follow() then polls
 * that pipe, an inotify watch on the hooks' events file, a process descriptor and DialLink's wake
 * descriptor until the child exits. Output lines move the state up to Authenticated, while the
 * first ip-up event records the interface and reports Connected. The ending is classified from the
 * exit status and what was seen. The owner's thread reads addresses and counters from the
 * interface under m_mutex.
 */
#include "platform/linux/ppplink.h"

#include "platform/linux/netlinkinterface.h"
#include "platform/linux/pppexit.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char **environ;

namespace voltari {
namespace {

// Caps one read of the events file; only complete lines are consumed, so a longer burst is taken
// over several calls.
constexpr qint64 kMaxEvents = 64 * 1024;
// A partial line longer than this is dropped instead of growing without bound; whatever follows it
// then reads as a new line.
constexpr qsizetype kMaxOutputLine = 4096;
constexpr int kHookStatus = 16; // xl2tpd's end reads like pppd's "the tunnel helper hung up"

QString dotted(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    // Setting -1 makes a second call, such as Child's destructor after readOutput hit EOF, a
    // no-op.
    fd = -1;
}

// Spawns program with args, stdin from /dev/null, stdout and stderr into outFd's pipe.
// The child leads a session of its own with default signal handling and nothing blocked.
pid_t spawn(const QString &program, const QStringList &args, int outWrite)
{
    // These QByteArrays own the bytes argv points into, so they must outlive posix_spawn and must
    // not change after argv is built.
    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(program));
    for (const QString &arg : args)
        words.push_back(arg.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite, 1);
    posix_spawn_file_actions_adddup2(&actions, outWrite, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Resetting these to default means a signal ignored in this process is not left ignored in the
    // child.
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // SETSID gives the child its own session, so signals sent to this process's group or terminal
    // do not reach it.
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error =
        ::posix_spawn(&pid, words.front().constData(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error instead of setting errno; copying it lets start() read errno
    // as for other calls.
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

} // namespace

// Holds the descriptors of one run; the destructor closes them however start() or follow()
// returned. killAt means something only once termSent is set.
struct PppLink::Child {
    pid_t pid = -1;
    int pidFd = -1;
    int outFd = -1;
    int watchFd = -1;
    bool termSent = false;
    std::chrono::steady_clock::time_point killAt;

    ~Child()
    {
        closeFd(pidFd);
        closeFd(outFd);
        closeFd(watchFd);
    }
};

PppLink::PppLink(PppDialTarget target, PppFiles files, PppPrograms programs,
                 DialUpService::ProgressSink progress)
    : DialLink(target.entryName, std::move(progress)), m_target(std::move(target)),
      m_files(std::move(files)), m_programs(std::move(programs))
{
}

QString PppLink::interfaceName() const
{
    std::lock_guard lock(m_mutex);
    return m_interface;
}

std::optional<LinkAddresses> PppLink::addresses() const
{
    if (state() != dialstate::Connected)
        return std::nullopt;
    const auto reading = ReadInterface(interfaceName());
    // An interface not yet holding a local address counts as having none.
    if (!reading || reading->localAddress == 0)
        return std::nullopt;
    return LinkAddresses{dotted(reading->localAddress), dotted(reading->peerAddress)};
}

std::optional<LinkCounters> PppLink::counters()
{
    // After the interface has gone the last reading stands.
    if (const auto reading = ReadInterface(interfaceName())) {
        std::lock_guard lock(m_mutex);
        m_lastRaw = {reading->bytesSent, reading->bytesReceived};
    }
    std::lock_guard lock(m_mutex);
    LinkCounters since;
    // std::min keeps the difference from going below zero when the raw counter restarts below the
    // baseline, e.g. baseline 500 and raw 200 give 0.
    since.bytesSent = m_lastRaw.bytesSent - std::min(m_baseline.bytesSent, m_lastRaw.bytesSent);
    since.bytesReceived =
        m_lastRaw.bytesReceived - std::min(m_baseline.bytesReceived, m_lastRaw.bytesReceived);
    return since;
}

void PppLink::resetCounters()
{
    // Refreshes m_lastRaw first so the new baseline is the current reading; the lock is taken only
    // after counters() returns, since std::mutex is not recursive.
    counters();
    std::lock_guard lock(m_mutex);
    m_baseline = m_lastRaw;
}

void PppLink::advance(quint16 later)
{
    // Relies on dialstate values rising as the dial proceeds, so a state already reached is not
    // reported again.
    if (state() < later)
        report(later);
}

void PppLink::runLink()
{
    Child child;
    // When start() returns false it has already reported the ending through finish().
    if (start(child))
        follow(child);
    m_files.removeLinkFolder(m_target.entryName);
}

bool PppLink::start(Child &child)
{
    report(dialstate::OpenPort);
    const QString &entry = m_target.entryName;
    const bool l2tp = m_target.protocol == DialProtocol::L2tp;
    bool ready = m_files.makeLinkFolder(entry);
    // The xl2tpd configuration lives in the link folder, so it is written only once that folder
    // exists.
    if (ready && l2tp) {
        ready =
            m_files.writeLinkFile(entry, QStringLiteral("xl2tpd.conf"),
                                  Xl2tpdConfigText(m_target.server, m_files.optionsFile(entry)));
    }
    // The watch is in place before the child starts, so an ip-up written at once is not missed.
    child.watchFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (!ready || child.watchFd < 0 ||
        ::inotify_add_watch(child.watchFd, QFile::encodeName(m_files.eventsFile(entry)).constData(),
                            IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        finish(dialerror::PortNotAvailable);
        return false;
    }
    report(dialstate::PortOpened);
    // A hang-up asked during preparation ends here, with error 0, before any process exists.
    if (hangUpAsked()) {
        finish(0);
        return false;
    }

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        finish(dialerror::PortNotAvailable);
        return false;
    }
    const QString folder = m_files.linkFolder(entry);
    const QString program = l2tp ? m_programs.xl2tpd : m_programs.pppd;
    const QStringList args = l2tp ? Xl2tpdArguments(folder + QStringLiteral("/xl2tpd.conf"),
                                                    folder + QStringLiteral("/control"),
                                                    folder + QStringLiteral("/xl2tpd.pid"))
                                  : PppdArguments(m_files.optionsFile(entry));
    child.pid = spawn(program, args, pipeFds[1]);
    // errno is saved at once because the close() below may change it.
    const int spawnError = errno;
    ::close(pipeFds[1]);
    child.outFd = pipeFds[0];
    if (child.pid < 0) {
        // A missing program is a dial-up facility that is not installed.
        const bool missing = spawnError == ENOENT || spawnError == EACCES;
        finish(missing ? dialerror::CannotLoad : dialerror::PortNotAvailable);
        return false;
    }
    // On failure this is -1, and follow() falls back to polling waitid.
    child.pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0));
    report(dialstate::ConnectDevice);
    return true;
}

void PppLink::follow(Child &child)
{
    using Clock = std::chrono::steady_clock;
    // SIGTERM goes at most once; it starts the grace period after which SIGKILL follows.
    const auto askToEnd = [&child] {
        if (child.termSent)
            return;
        ::kill(child.pid, SIGTERM);
        child.termSent = true;
        child.killAt = Clock::now() + std::chrono::milliseconds(kEndGraceMs);
    };
    bool exited = false;
    while (!exited) {
        if (hangUpAsked())
            askToEnd();
        // xl2tpd outlives its pppd: the link's end is its end.
        if (m_linkWentDown && m_target.protocol == DialProtocol::L2tp)
            askToEnd();
        int timeout = -1;
        if (child.termSent) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(child.killAt - Clock::now());
            timeout = int(std::max<qint64>(left.count(), 0));
            if (timeout == 0) {
                ::kill(child.pid, SIGKILL);
                // Pushing killAt an hour ahead stops SIGKILL from being resent on every pass.
                child.killAt = Clock::now() + std::chrono::hours(1);
            }
        }
        // poll ignores entries with a negative descriptor, so a closed pipe or missing pidFd never
        // fires.
        pollfd fds[4] = {{wakeFd(), POLLIN, 0},
                         {child.outFd, POLLIN, 0},
                         {child.watchFd, POLLIN, 0},
                         {child.pidFd, POLLIN, 0}};
        // Without a process descriptor (old kernels) the end is looked for every 200 ms.
        const int pollMs = child.pidFd >= 0 ? timeout : timeout < 0 ? 200 : std::min(timeout, 200);
        const int n = ::poll(fds, 4, pollMs);
        // EINTR goes round again; any other failure leaves the loop, and the child is still reaped
        // below.
        if (n < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            quint64 count = 0;
            // Draining the wake counter lets the next poll block; the loop's top then re-checks
            // hangUpAsked.
            [[maybe_unused]] const ssize_t r = ::read(wakeFd(), &count, sizeof count);
        }
        if (fds[1].revents & (POLLIN | POLLHUP))
            readOutput(child.outFd);
        if (fds[2].revents & POLLIN) {
            char buffer[4096];
            // The inotify records are only drained; onEvents rereads the file from m_eventsRead.
            while (::read(child.watchFd, buffer, sizeof buffer) > 0) {
            }
            onEvents();
        }
        if (fds[3].revents & POLLIN)
            exited = true;
        if (child.pidFd < 0) {
            siginfo_t info{};
            // WNOWAIT leaves the child unreaped so the waitpid below still collects its status.
            exited = ::waitid(P_PID, id_t(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                     info.si_pid == child.pid;
        }
    }
    int wstatus = 0;
    // A readable pidFd only signals the exit, so the child is reaped here in both cases.
    while (::waitpid(child.pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // What pppd said last (a helper it started may keep the pipe open: no waiting for EOF).
    if (child.outFd >= 0 && ::fcntl(child.outFd, F_SETFL, O_NONBLOCK) == 0) {
        while (child.outFd >= 0 && readOutput(child.outFd)) {
        }
    }
    // A last read catches a hook line appended just before the exit.
    onEvents();
    const bool l2tp = m_target.protocol == DialProtocol::L2tp;
    // For L2TP, xl2tpd's own status is not used. A pppd killed by a signal gives -1, as PppdRun
    // expects.
    const int status = l2tp ? kHookStatus : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    PppdRun ended;
    ended.exitStatus = status;
    ended.linkWasUp = m_linkWasUp;
    ended.hangUpAsked = hangUpAsked();
    ended.encryptionRefused = m_encryptionRefused;
    finish(DialErrorFor(EndingForPppdRun(ended)));
}

bool PppLink::readOutput(int &fd)
{
    char buffer[4096];
    const ssize_t r = ::read(fd, buffer, sizeof buffer);
    // EOF closes the descriptor and sets it to -1. An error or EAGAIN from the non-blocking drain
    // leaves it open, and both return false.
    if (r == 0)
        closeFd(fd);
    if (r <= 0)
        return false;
    m_outputTail.append(buffer, r);
    qsizetype end;
    // Each complete line is handed on; a partial line stays in the tail for the next read.
    while ((end = m_outputTail.indexOf('\n')) >= 0) {
        onOutputLine(m_outputTail.left(end));
        m_outputTail.remove(0, end + 1);
    }
    if (m_outputTail.size() > kMaxOutputLine)
        m_outputTail.clear();
    return true;
}

void PppLink::onOutputLine(const QByteArray &line)
{
    // pppd's own words; the password never appears in them (pppd hides it).
    if (line.startsWith("Connect: ")) {
        // A "Connect: " line passes through the device states in order; advance skips any already
        // reported.
        advance(dialstate::DeviceConnected);
        advance(dialstate::AllDevicesConnected);
        advance(dialstate::Authenticate);
    } else if (line.contains("authentication succeeded")) {
        advance(dialstate::Authenticated);
    } else if (SaysEncryptionRefused(line)) {
        m_encryptionRefused = true;
    }
}

void PppLink::onEvents()
{
    QFile file(m_files.eventsFile(m_target.entryName));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_eventsRead))
        return;
    const QByteArray fresh = file.read(kMaxEvents);
    // Consumes only up to the last newline, e.g. 30 bytes with the last '\n' at index 24 consume
    // 25. A half-written line waits for the next call, and no newline at all consumes nothing.
    const qsizetype complete = fresh.lastIndexOf('\n') + 1;
    m_eventsRead += complete;
    // The empty piece after the final newline matches neither case.
    for (const QByteArray &event : fresh.left(complete).split('\n')) {
        const QList<QByteArray> words = event.split(' ');
        // Only the first ip-up counts, and an ip-down before any ip-up is ignored.
        if (words.value(0) == "ip-up" && words.size() >= 2 && !m_linkWasUp) {
            {
                std::lock_guard lock(m_mutex);
                m_interface = QString::fromUtf8(words.at(1));
            }
            m_linkWasUp = true;
            advance(dialstate::Authenticated);
            report(dialstate::Connected);
        } else if (words.value(0) == "ip-down" && m_linkWasUp) {
            m_linkWentDown = true;
        }
    }
}

void PppLink::finish(int error)
{
    // The second argument is true only while no ip-up has been seen.
    end(error, !m_linkWasUp);
}

} // namespace voltari
