/*
 * Reads and writes the DNS servers of the physical and VPN adapters. An adapter is found in the
 * adapter-list dump by its gateway or its client address. Its TCP/IP key in the machine hive then
 * gets the list as NameServer, and when a DnsConfig exists the system is told to use that list, or
 * to return to the adapter's own servers for kOwnDnsMarker. getlocaldns saves the current setting
 * into the session, and each setter marks DnsChanged "2". All three do nothing unless the first
 * route holds a route, and registry errors are swallowed.
 */
#include "netcfg/dnscontrol.h"

#include "netcfg/dnslist.h"
#include "netcfg/ipv4text.h"
#include "platform/dnsconfig.h"
#include "platform/registrystore.h"
#include "shell/pas_comm.h"
#include "textweb/MYString.h"

namespace voltari {
namespace {

const QString kNameServer = QStringLiteral("NameServer");
const QString kDhcpNameServer = QStringLiteral("DhcpNameServer");

// Fields are numbered from 1. A number beyond the pieces gives an empty string.
QString field(const QString &line, int number)
{
    const QStringList pieces = SplitPieces(line, QStringLiteral("|"), 10);
    return number <= pieces.size() ? pieces[number - 1] : QString();
}

QString withoutSpaces(QString text)
{
    return text.remove(u' ');
}

// The address of one "address/mask" piece of an address line ("1 IP Addresse(s): " before
// the first one).
QString addressOfPiece(const QString &piece)
{
    QString text = withoutSpaces(piece);
    text = text.mid(text.lastIndexOf(u':') + 1);
    return text.left(text.indexOf(u'/'));
}

// A value that does not exist reads as empty without calling readString.
QString readValue(RegistryStore &registry, const QString &key, const QString &name)
{
    if (!registry.valueExists(RegistryHive::LocalMachine, key, name))
        return {};
    return registry.readString(RegistryHive::LocalMachine, key, name);
}

// The key is created before the write. The marker arrives here as an empty value, which clears
// NameServer. Failures are not reported to the caller.
void writeNameServer(RegistryStore *registry, const QString &adapter, const QString &value)
{
    if (!registry)
        return;
    try {
        const QString key = InterfaceKey(adapter);
        registry->createKey(RegistryHive::LocalMachine, key);
        registry->writeString(RegistryHive::LocalMachine, key, kNameServer, value);
    } catch (const RegistryError &) {
        // not reported
    }
}

// Text that ParseDnsList rejects is not passed on, so such a list reaches only the registry.
void tellSystem(DnsConfig *system, const QString &adapter, const QString &dnsipgroup)
{
    if (!system)
        return;
    if (dnsipgroup == kOwnDnsMarker) {
        system->restore(adapter);
        return;
    }
    if (const auto servers = ParseDnsList(dnsipgroup))
        system->useServers(adapter, *servers);
}

} // namespace

QString InterfaceKey(const QString &adapterName)
{
    return QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\") +
           adapterName;
}

// Field 5, with spaces removed, must equal the gateway exactly. The name is on the preceding line,
// so a match on the first line gives empty.
QString PhysicalAdapterName(const QStringList &adapterListText, const QString &gateway)
{
    for (qsizetype i = 0; i < adapterListText.size(); ++i) {
        if (withoutSpaces(field(adapterListText[i], 5)) == gateway)
            return i > 0 ? field(adapterListText[i - 1], 1) : QString();
    }
    return {};
}

// Only lines whose first field, spaces removed, contains "IPAddresse(s):" are searched. Every
// piece, the first included, is compared as a whole address ignoring case, and the name is taken
// from two lines above.
QString VpnAdapterName(const QStringList &adapterListText, const QString &clientAddress)
{
    if (clientAddress.isEmpty())
        return {};
    for (qsizetype i = 0; i < adapterListText.size(); ++i) {
        const QStringList pieces = SplitPieces(adapterListText[i], QStringLiteral("|"), 10);
        if (pieces.isEmpty() || !withoutSpaces(pieces.first()).contains(u"IPAddresse(s):"))
            continue;
        for (const QString &piece : pieces) {
            if (addressOfPiece(piece).compare(clientAddress, Qt::CaseInsensitive) == 0)
                return i > 1 ? field(adapterListText[i - 2], 1) : QString();
        }
    }
    return {};
}

// A NameServer value gives source "2". When it is empty, the system's own servers are written as
// DhcpNameServer and read back, giving source "3". A registry error stops the reads part way
// through.
void getlocaldns(const DnsContext &context)
{
    if (!context.first.holdsRoute())
        return;
    SessionState &s = Session();
    const QString adapter = PhysicalAdapterName(context.adapterList, context.first.gateway);
    if (!adapter.isEmpty() && context.registry) {
        try {
            RegistryStore &registry = *context.registry;
            const QString key = InterfaceKey(adapter);
            s.SavedLocalDns = readValue(registry, key, kNameServer);
            s.SavedDnsSource = QStringLiteral("2");
            if (s.SavedLocalDns.isEmpty()) {
                // The system keeps "DhcpNameServer" up to date, as a DHCP client would.
                if (context.system) {
                    const auto own = context.system->ownServers(adapter);
                    if (!own.empty()) {
                        registry.createKey(RegistryHive::LocalMachine, key);
                        registry.writeString(RegistryHive::LocalMachine, key, kDhcpNameServer,
                                             DnsListText(own));
                    }
                }
                s.SavedLocalDns = readValue(registry, key, kDhcpNameServer);
                s.SavedDnsSource = QStringLiteral("3");
            }
        } catch (const RegistryError &) {
            // ignored
        }
    }
    // A change the system still carries overrides whatever the registry gave. The system's own
    // servers become the saved setting, and DnsChanged is set as if a set had already run.
    if (context.system && context.system->changeInPlace()) {
        s.SavedLocalDns = DnsListText(context.system->ownServers(adapter));
        s.SavedDnsSource = QStringLiteral("3");
        s.DnsChanged = QStringLiteral("2");
    }
}

void setlocaldns(const DnsContext &context, const QString &dnsipgroup)
{
    if (!context.first.holdsRoute())
        return;
    const QString adapter = PhysicalAdapterName(context.adapterList, context.first.gateway);
    if (!adapter.isEmpty())
        writeNameServer(context.registry, adapter,
                        dnsipgroup == kOwnDnsMarker ? QString() : dnsipgroup);
    // A setting kept from an earlier run is put back even when that adapter is gone.
    if (!adapter.isEmpty() || dnsipgroup == kOwnDnsMarker)
        tellSystem(context.system, adapter, dnsipgroup);
    // Marked changed even when no adapter was found and nothing was written.
    Session().DnsChanged = QStringLiteral("2");
}

// Unlike setlocaldns, nothing reaches the system when the VPN adapter is not found, the marker
// included. DnsChanged is still set.
void setvpndns(const DnsContext &context, const QString &dnsipgroup)
{
    if (!context.first.holdsRoute())
        return;
    const QString adapter = VpnAdapterName(context.adapterList, context.clientAddress);
    if (!adapter.isEmpty()) {
        writeNameServer(context.registry, adapter,
                        dnsipgroup == kOwnDnsMarker ? QString() : dnsipgroup);
        tellSystem(context.system, adapter, dnsipgroup);
    }
    Session().DnsChanged = QStringLiteral("2");
}

} // namespace voltari
