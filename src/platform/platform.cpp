/*
 * Keeps one process-wide Platform record, returned by platform() and swapped wholesale by
 * installPlatform. makeLinuxPlatform fills a record with local Linux implementations, then lets
 * useHelperWhenItAnswers wrap or replace the privileged ones with helper-backed ones, and last
 * applies the read-only wrappers. That order matters: the read-only layer wraps whatever the
 * helper step left, so it also covers the helper's route and DNS objects.
 */
#include "platform/platform.h"

#include "platform/helper/helperclient.h"
#include "platform/helper/helperdialup.h"
#include "platform/helper/helperdnsconfig.h"
#include "platform/helper/helperiphelper.h"
#include "platform/helper/helperprocesstable.h"
#include "platform/helper/helperservicecontrol.h"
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
    // A function-local static, built empty on first use, so platform() works before anything is
    // installed.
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
    // The old record is moved out and returned whole, so a test can put it back the same way.
    return std::exchange(current(), std::move(replacement));
}

std::shared_ptr<DnsConfig> makeLinuxDnsConfig(const QString &stateDir)
{
    const QString resolvConf = QStringLiteral("/etc/resolv.conf");
    if (ResolvedManagesResolver(resolvConf))
        return std::make_shared<ResolvedDns>(stateDir);
    return std::make_shared<ResolvConfDns>(ResolvConfDns::Paths{resolvConf, stateDir});
}

namespace {

// The privileged seams through voltari-helper, when it answers.
void useHelperWhenItAnswers(Platform &made)
{
    // Only the exact value "off" skips the helper; unset or any other value tries the socket.
    if (qEnvironmentVariable("VOLTARI_HELPER") == u"off")
        return;
    auto client = std::make_shared<helper::HelperClient>(helper::HelperClient::socketFromEnvironment());
    // When the socket does not open, the record keeps its local implementations unchanged.
    if (!client->open())
        return;
    // A null ip stays null; otherwise the local helper becomes the inner one the helper version
    // receives.
    if (made.ip)
        made.ip = std::make_shared<HelperIpHelper>(client, made.ip);
    made.dns = std::make_shared<HelperDnsConfig>(client);
    made.processes = std::make_shared<HelperProcessTable>(client, made.processes);
    made.services = std::make_shared<HelperServiceControl>(client);
    // Only the pppd dialler goes through the helper; the line-server dialler stays local.
    if (std::dynamic_pointer_cast<PppDialUp>(made.dialup))
        made.dialup = std::make_shared<HelperDialUp>(client);
}

} // namespace

Platform makeLinuxPlatform()
{
    Platform made;
    // The registry comes first because the folder of its machine hive becomes the DNS state
    // folder.
    auto registry = JsonRegistryStore::fromEnvironment();
    // The resolver's own setting is kept beside the machine hive.
    made.dns = makeLinuxDnsConfig(
        QFileInfo(registry->hiveFilePath(RegistryHive::LocalMachine)).absolutePath());
    made.registry = std::move(registry);
    made.protection =
        std::make_shared<SodiumDataProtection>(SodiumDataProtection::defaultOptions());
    made.ip = makeLinuxIpHelper();
    made.icmp = makeLinuxIcmpEcho();
    if (qEnvironmentVariable("VOLTARI_DIALUP") == u"lineserver")
        made.dialup = std::make_shared<LineServerDialUp>(LineServerDialUp::optionsFromEnvironment());
    else
        made.dialup = std::make_shared<PppDialUp>(PppDialUp::optionsFromEnvironment());
    made.processes = std::make_shared<ProcProcessTable>();
    made.services = std::make_shared<SystemdServiceControl>();
    // The helper step runs before the read-only wrapping, so read-only mode also applies to
    // helper-backed objects.
    useHelperWhenItAnswers(made);
    // VOLTARI_NETWORK_READONLY=1: the route table and the resolver are read, never changed (the demo on a
    // machine where it cannot have a network namespace of its own).
    if (qEnvironmentVariable("VOLTARI_NETWORK_READONLY") == u"1") {
        // A null ip stays null here too; dns is always wrapped.
        if (made.ip)
            made.ip = std::make_shared<ReadOnlyIpHelper>(made.ip);
        made.dns = std::make_shared<ReadOnlyDnsConfig>(made.dns);
    }
    return made;
}

} // namespace voltari
