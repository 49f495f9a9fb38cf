/*
 * Gives network tests a private Linux network namespace. The constructor keeps a handle on the
 * thread's current namespace, unshares into a new one, and builds a veth pair whose v0 end gets
 * the test address and a default route via the gateway. addRouter can move v1 into a second,
 * forwarding namespace that acts as that gateway. Setup runs the ip tool through RunProgram; the
 * child starts in the spawning thread's namespace, so setns and ip must happen on the same thread.
 */
#include "netcfg/netnssandbox.h"

#include <QtGlobal>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char **environ;

using namespace Qt::StringLiterals;

namespace voltari::test {

bool NetnsRequired()
{
    // Only the exact value "1" makes the sandbox required.
    return qEnvironmentVariable("VOLTARI_REQUIRE_NETNS") == u"1";
}

// Returns the program's exit status. It returns -1 when the pipe or the spawn fails or the program
// does not exit normally. Output is written only after a successful spawn.
int RunProgram(const QString &program, const QStringList &args, QString *output)
{
    std::vector<QByteArray> storage;
    storage.reserve(std::size_t(args.size()) + 1);
    storage.push_back(program.toLocal8Bit());
    for (const QString &arg : args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray &arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // O_CLOEXEC keeps both pipe ends out of the child, while the dup2 action gives it a copy as
    // stdout that survives exec.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);

    // The parent's write end is already closed, so read returns 0 once the child exits. Reading
    // everything before waitpid keeps a child with large output from blocking on a full pipe.
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output)
        *output = QString::fromLocal8Bit(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

NetnsSandbox::NetnsSandbox()
{
    // This descriptor pins the namespace the thread started in, for the destructor's setns.
    m_original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_original < 0) {
        m_failure = QStringLiteral("cannot open the current namespace: ") +
                    QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        m_failure = QStringLiteral("unshare(CLONE_NEWNET): ") +
                    QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_entered = true;
    // m_entered is set before the LAN setup, so the destructor leaves the new namespace even when
    // the setup fails.
    m_ready = setUpLan();
}

NetnsSandbox::~NetnsSandbox()
{
    // A thread left in the sandbox would run later tests there, so failing to return aborts.
    if (m_entered && ::setns(m_original, CLONE_NEWNET) != 0)
        qFatal("cannot return to the original network namespace");
    if (m_original >= 0)
        ::close(m_original);
    if (m_router >= 0)
        ::close(m_router);
}

namespace {

bool writeSysctl(const char *path, const char *value)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, value, std::strlen(value)) > 0;
    ::close(fd);
    return ok;
}

} // namespace

bool NetnsSandbox::addRouter(const QList<QStringList> &routerRoutes)
{
    if (!m_ready || m_router >= 0)
        return false;
    // A thread makes the namespace; the open file keeps it after the thread is gone.
    std::thread([this] {
        if (::unshare(CLONE_NEWNET) == 0)
            m_router = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    }).join();
    // The sandbox namespace this thread is in, kept open to return to after configuring the
    // router.
    const int lan = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_router < 0 || lan < 0) {
        if (lan >= 0)
            ::close(lan);
        m_failure = u"cannot make the router's namespace"_s;
        return false;
    }
    // A path to the open descriptor lets the separate ip process name the router namespace.
    const QString routerPath = u"/proc/%1/fd/%2"_s.arg(::getpid()).arg(m_router);
    // The gateway's permanent neighbour entry names this MAC already.
    bool ok = ip({u"link"_s, u"set"_s, u"v1"_s, u"address"_s, u"02:00:00:00:00:01"_s}) &&
              ip({u"link"_s, u"set"_s, u"v1"_s, u"netns"_s, routerPath});
    // Inside the router namespace, v1 takes the gateway address, forwarding is turned on, and the
    // ICMP rate limit is set to 0 so that every error reply is sent.
    if (ok && ::setns(m_router, CLONE_NEWNET) == 0) {
        const QString gateway = QString::fromLatin1(kGateway) + u"/24"_s;
        ok = ip({u"link"_s, u"set"_s, u"lo"_s, u"up"_s}) &&
             ip({u"addr"_s, u"add"_s, gateway, u"dev"_s, u"v1"_s}) &&
             ip({u"link"_s, u"set"_s, u"v1"_s, u"up"_s}) &&
             writeSysctl("/proc/sys/net/ipv4/ip_forward", "1\n") &&
             writeSysctl("/proc/sys/net/ipv4/icmp_ratelimit", "0\n");
        for (const QStringList &route : routerRoutes)
            ok = ok && ip(QStringList{u"route"_s, u"add"_s} + route);
        if (::setns(lan, CLONE_NEWNET) != 0)
            qFatal("cannot return to the sandbox's namespace");
    } else {
        ok = false;
    }
    ::close(lan);
    if (!ok)
        m_failure = u"cannot set up the router"_s;
    return ok;
}

bool NetnsSandbox::ip(const QStringList &args, QString *output)
{
    return RunProgram(QStringLiteral("ip"), args, output) == 0;
}

bool NetnsSandbox::setUpLan()
{
    const QString gateway = QString::fromLatin1(kGateway);
    // The gateway's neighbour entry is permanent, so v0 sends to that MAC without resolving it,
    // even before addRouter gives v1 the address.
    const QList<QStringList> steps = {
        {u"link"_s, u"set"_s, u"lo"_s, u"up"_s},
        {u"link"_s, u"add"_s, u"v0"_s, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, u"v1"_s},
        {u"link"_s, u"set"_s, u"v0"_s, u"up"_s},
        {u"link"_s, u"set"_s, u"v1"_s, u"up"_s},
        {u"addr"_s, u"add"_s, QString::fromLatin1(kAddress) + u"/24"_s, u"dev"_s, u"v0"_s},
        {u"route"_s, u"add"_s, u"default"_s, u"via"_s, gateway},
        {u"neigh"_s, u"replace"_s, gateway, u"lladdr"_s, u"02:00:00:00:00:01"_s, u"dev"_s, u"v0"_s,
         u"nud"_s, u"permanent"_s},
    };
    for (const QStringList &step : steps) {
        if (!ip(step)) {
            m_failure = u"ip "_s + step.join(u' ') + u" failed"_s;
            return false;
        }
    }
    // A result of 0 from if_nametoindex means v0 was not found, and the setup fails.
    m_lanIndex = ::if_nametoindex("v0");
    return m_lanIndex != 0;
}

QStringList NetnsSandbox::mainTable()
{
    QString text;
    ip({u"-4"_s, u"route"_s, u"show"_s, u"table"_s, u"main"_s}, &text);
    // Lines are trimmed and sorted so tables can be compared regardless of order; a failed ip call
    // leaves an empty list.
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.trimmed();
    lines.sort();
    return lines;
}

} // namespace voltari::test
