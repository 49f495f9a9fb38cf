#include "platform/platform.h"

#include "platform/linux/icmpechosocket.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/lineserverdialup.h"
#include "platform/linux/netlinkiphelper.h"
#include "platform/linux/pppdialup.h"
#include "platform/linux/procprocesstable.h"
#include "platform/linux/sodiumdataprotection.h"
#include "platform/linux/systemdservicecontrol.h"
#include "platform/linux/resolvconfdns.h"
#include "platform/linux/resolveddns.h"
#include "platform/readonlydnsconfig.h"
#include "platform/readonlyiphelper.h"

#include <QFileInfo>

#include <utility>

namespace voltari {
namespace {

Platform &current()
{
    static Platform record;
    return record;
}

} // namespace

Platform &platform()
{
    return current();
}

Platform installPlatform(Platform replacement)
{
    return std::exchange(current(), std::move(replacement));
}

Platform makeLinuxPlatform()
{
    Platform made;
    auto registry = JsonRegistryStore::fromEnvironment();
    // The resolver's own setting is kept beside the machine hive.
    const QString stateDir =
        QFileInfo(registry->hiveFilePath(RegistryHive::LocalMachine)).absolutePath();
    const QString resolvConf = QStringLiteral("/etc/resolv.conf");
    if (ResolvedManagesResolver(resolvConf))
        made.dns = std::make_shared<ResolvedDns>(stateDir);
    else
        made.dns = std::make_shared<ResolvConfDns>(ResolvConfDns::Paths{resolvConf, stateDir});
    made.registry = std::move(registry);
    made.protection =
        std::make_shared<SodiumDataProtection>(SodiumDataProtection::defaultOptions());
    made.ip = makeLinuxIpHelper();
    // VOLTARI_NETWORK_READONLY=1: the route table and the resolver are read, never changed (the demo on a
    // machine where it cannot have a network namespace of its own).
    if (qEnvironmentVariable("VOLTARI_NETWORK_READONLY") == u"1") {
        if (made.ip)
            made.ip = std::make_shared<ReadOnlyIpHelper>(made.ip);
        made.dns = std::make_shared<ReadOnlyDnsConfig>(made.dns);
    }
    made.icmp = makeLinuxIcmpEcho();
    if (qEnvironmentVariable("VOLTARI_DIALUP") == u"lineserver")
        made.dialup = std::make_shared<LineServerDialUp>(LineServerDialUp::optionsFromEnvironment());
    else
        made.dialup = std::make_shared<PppDialUp>(PppDialUp::optionsFromEnvironment());
    made.processes = std::make_shared<ProcProcessTable>();
    made.services = std::make_shared<SystemdServiceControl>();
    return made;
}

} // namespace voltari
