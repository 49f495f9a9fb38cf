// voltari-helper: routes, DNS, pppd and the L2TP preparation's process and service operations
// for clients that are members of its group (docs/helper-protocol.md).
#include "helper/dialops.h"
#include "helper/dnsops.h"
#include "helper/helperserver.h"
#include "helper/l2tpops.h"
#include "helper/routeops.h"
#include "netcfg/routejournal.h"
#include "platform/dnsconfig.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/netlinkiphelper.h"
#include "platform/linux/pppdialup.h"
#include "platform/linux/procprocesstable.h"
#include "platform/linux/systemdservicecontrol.h"
#include "platform/platform.h"
#include "shell/signalwatch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>
#include <optional>

#include <grp.h>
#include <sys/stat.h>

namespace {

using namespace voltari;

// Accepts a number or a name. For example, "1000" becomes gid 1000 without consulting the group
// database, while "voltari" is looked up with getgrnam. Text that toUInt rejects, such as "-5",
// falls through to the name lookup. An unknown name gives nullopt, so main can exit with an error.
std::optional<gid_t> groupNamed(const QString &text)
{
    bool numeric = false;
    const uint number = text.toUInt(&numeric);
    if (numeric)
        return gid_t(number);
    const group *entry = ::getgrnam(text.toLocal8Bit().constData());
    if (!entry)
        return std::nullopt;
    return entry->gr_gid;
}

// Returns 1 so that main can hand its result straight back as the exit status.
int fail(const QString &message)
{
    std::fprintf(stderr, "voltari-helper: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Entries hold passwords; journals and kept settings are the daemon's alone.
    ::umask(0077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("voltari-helper"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Changes routes and DNS and dials for members of its group."));
    parser.addHelpOption();
    const QCommandLineOption socketOption(QStringLiteral("socket"), QStringLiteral("Socket path."),
                                          QStringLiteral("path"),
                                          QStringLiteral("/run/voltari/helper.sock"));
    const QCommandLineOption groupOption(QStringLiteral("group"),
                                         QStringLiteral("Group (name or number) allowed to connect."),
                                         QStringLiteral("group"), QStringLiteral("voltari"));
    // Not the folder itself: a client run as root keeps its machine hive there.
    const QCommandLineOption stateOption(QStringLiteral("state-dir"),
                                         QStringLiteral("Route journal and kept DNS setting."),
                                         QStringLiteral("dir"), QStringLiteral("/var/lib/voltari/helper"));
    const QCommandLineOption runtimeOption(QStringLiteral("runtime-dir"),
                                           QStringLiteral("Dial entries and pppd's files."),
                                           QStringLiteral("dir"), QStringLiteral("/run/voltari"));
    const QCommandLineOption modeOption(QStringLiteral("socket-mode"),
                                        QStringLiteral("Socket file mode (octal)."),
                                        QStringLiteral("mode"), QStringLiteral("0660"));
    parser.addOptions({socketOption, groupOption, stateOption, runtimeOption, modeOption});
    parser.process(app);

    const std::optional<gid_t> group = groupNamed(parser.value(groupOption));
    if (!group)
        return fail(QStringLiteral("no group %1").arg(parser.value(groupOption)));
    bool modeOk = false;
    // The mode is parsed in base 8, so the default "0660" gives 432. Anything above 0777 (511),
    // such as "1777" (1023), is refused, which keeps the value within the permission bits.
    const uint mode = parser.value(modeOption).toUInt(&modeOk, 8);
    if (!modeOk || mode > 0777)
        return fail(QStringLiteral("bad socket mode %1").arg(parser.value(modeOption)));
    const QString stateDir = parser.value(stateOption);
    const QString runtimeDir = parser.value(runtimeOption);
    // Both folders are created with their parents if missing. Because of the umask set above, any
    // folder made here is owner-only.
    if (!QDir().mkpath(stateDir) || !QDir().mkpath(runtimeDir))
        return fail(QStringLiteral("cannot make %1 or %2").arg(stateDir, runtimeDir));

    const std::shared_ptr<IpHelper> ip = makeLinuxIpHelper();
    if (!ip)
        return fail(QStringLiteral("no route table access"));
    JsonRegistryStore journal(stateDir, stateDir);
    // Routes of clients the daemon served before it crashed or was killed.
    RecoverRouteJournal(*ip, journal);
    // Restoring here, before the server listens, means no client's DNS request can run alongside
    // the restore.
    const std::shared_ptr<DnsConfig> dns = makeLinuxDnsConfig(stateDir);
    if (dns->changeInPlace())
        dns->restore(QString());
    ProcProcessTable processes;
    SystemdServiceControl services;
    PppDialOptions dialOptions = PppDialUp::optionsFromEnvironment();
    dialOptions.runtimeFolder = runtimeDir;
    // Links of clients the daemon served before it was killed.
    helper::EndLeftoverDials(runtimeDir, processes, QCoreApplication::applicationPid());

    // The server is declared before the families. Locals are destroyed in reverse order, so every
    // family is gone before the server is.
    helper::HelperServer server(
        helper::ServerOptions{parser.value(socketOption), *group, mode});
    helper::RouteOps routeOps(*ip, journal);
    helper::DnsOps dnsOps(*dns);
    helper::L2tpOps l2tpOps(processes, services);
    // Families are asked in the order they are added. The server holds only pointers to these
    // locals, so its shutdown must run while they still exist, which is why main calls it
    // explicitly before returning.
    server.addOps(&routeOps);
    server.addOps(&dnsOps);
    server.addOps(&l2tpOps);
    // dialOptions already carries the runtime folder set above, so pppd's files land where
    // EndLeftoverDials looked for leftovers.
    helper::DialOps dialOps(dialOptions);
    server.addOps(&dialOps);
    QString error;
    // On failure main returns before any signal watch is installed. The families then see no peers
    // and no shutdown.
    if (!server.listen(&error))
        return fail(error);

    // Stopping puts everything back: links hung up, routes removed, DNS restored.
    SignalWatch watch({SIGTERM, SIGINT, SIGHUP}, [&server](int) {
        // The handler shuts down and then quits. Because main calls shutdown again once exec
        // returns, shutdown has to accept being called a second time.
        server.shutdown();
        QCoreApplication::quit();
    });
    std::fprintf(stderr, "voltari-helper: listening on %s\n",
                 qPrintable(parser.value(socketOption)));
    const int code = QCoreApplication::exec();
    // Covers every way out of the event loop, not only the signals watched above, so connections
    // are closed and families told before the locals go.
    server.shutdown();
    return code;
}
