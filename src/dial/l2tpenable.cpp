/*
 * Prepares the system for plain L2TP. It writes the registry value, finds the first svchost whose
 * command line holds "-k netsvc", ends that process and starts the listed services again, with
 * waits in between. The overload without parameters takes its seams from platform() and waits with
 * Delay. The other overload receives the seams and a wait callback directly.
 */
#include "dial/l2tpenable.h"

#include "dial/l2tpcheck.h"
#include "platform/platform.h"
#include "platform/processtable.h"
#include "platform/registrystore.h"
#include "platform/servicecontrol.h"
#include "shell/delay.h"

namespace voltari {

const QStringList &NetworkServices()
{
    // Built once on the first call and returned by reference; its order is the order in which
    // services are started.
    static const QStringList services{
        QStringLiteral("AudioSrv"), QStringLiteral("CryptSvc"),          QStringLiteral("RasMan"),
        QStringLiteral("Dhcp"),     QStringLiteral("lanmanworkstation"), QStringLiteral("netman")};
    return services;
}

bool IsNetworkServiceHost(ProcessTable &processes, const ProcessEntry &process)
{
    // The name is compared lower-cased, so "SVCHOST.EXE" matches; the command-line test stays
    // case-sensitive. A process whose command line cannot be read is not a host.
    if (process.name.toLower() != u"svchost.exe")
        return false;
    const std::optional<QString> line = processes.commandLine(process.id);
    return line && line->contains(QStringLiteral("-k netsvc"), Qt::CaseSensitive);
}

std::optional<qint64> FindNetworkServiceHost(ProcessTable &processes)
{
    for (const ProcessEntry &process : processes.snapshot()) {
        if (IsNetworkServiceHost(processes, process))
            return process.id;
    }
    return std::nullopt;
}

void EnableL2tp(RegistryStore &registry, ProcessTable *processes, ServiceControl *services,
                const std::function<void(unsigned ms)> &wait)
{
    const RegistryHive hive = RegistryHive::LocalMachine;
    // There is no try here, so a RegistryError from createKey or writeDWord reaches the caller
    // before any process is touched.
    registry.createKey(hive, RasManParametersKey());
    registry.writeDWord(hive, RasManParametersKey(), QStringLiteral("ProhibitIPSec"), 1);

    const std::optional<qint64> host =
        processes ? FindNetworkServiceHost(*processes) : std::nullopt;
    if (!host)
        return;
    // processes is non-null here, because host can only be set when it was.
    processes->terminate(*host);
    // Results are not examined: a service running again makes the second start fail.
    for (const QString &service : NetworkServices()) {
        if (services)
            services->startService(service);
        wait(1000);
        if (services)
            services->startService(service);
    }
    wait(10000);
}

void EnableL2tp()
{
    const Platform &installed = platform();
    // A missing registry throws the same type as a failed write, so one catch in the caller covers
    // both.
    if (!installed.registry)
        throw RegistryError("no registry");
    EnableL2tp(*installed.registry, installed.processes.get(), installed.services.get(),
               [](unsigned ms) { Delay(ms); });
}

} // namespace voltari
