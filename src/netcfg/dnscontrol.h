#pragma once

// The DNS servers of the physical and the VPN adapter: the "NameServer" value of each
// adapter's TCP/IP key in the machine hive, which the system is then told to use.

#include "netcfg/routeplan.h"

#include <QString>
#include <QStringList>

namespace voltari {

class DnsConfig;
class RegistryStore;

// "SYSTEM\CurrentControlSet\Services\Tcpip\Parameters\Interfaces\" + the adapter name.
QString InterfaceKey(const QString &adapterName);

// The adapter whose first gateway (field 5 of an adapter list line) is the gateway: field 1
// of the line before. Empty when none.
QString PhysicalAdapterName(const QStringList &adapterListText, const QString &gateway);

// The adapter holding the address on its address line (the "IP Addresse(s):" line): field 1
// of the line two lines before. Addresses are compared whole, so 10.0.0.1 is not found on a line of 10.0.0.12.
// Empty when none or when the address is empty.
QString VpnAdapterName(const QStringList &adapterListText, const QString &clientAddress);

// What the DNS operations work with. system may be null (the registry only).
struct DnsContext {
    RegistryStore *registry = nullptr;
    DnsConfig *system = nullptr;
    Tmyrouter first;          // entry 0 of routerlist
    QStringList adapterList;  // AdapterListText
    QString clientAddress;    // the VPN link's own address; empty without a link
};

// The list text that means: empty "NameServer", the adapter's own servers apply.
inline constexpr char16_t kOwnDnsMarker[] = u"aa";

// Reads the physical adapter's setting into SavedLocalDns and SavedDnsSource. When the
// system still carries a change of the client's (from a run that ended without putting it
// back), the system's own setting is what "recover" restores: SavedDnsSource "3" and
// DnsChanged "2".
void getlocaldns(const DnsContext &context);
// Writes the physical adapter's "NameServer" and makes the system use it (the adapter's
// own servers again for "aa"). A list that is not valid DNS servers reaches the registry
// only.
void setlocaldns(const DnsContext &context, const QString &dnsipgroup);
// The same for the VPN adapter.
void setvpndns(const DnsContext &context, const QString &dnsipgroup);

} // namespace voltari
