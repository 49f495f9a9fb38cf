#pragma once

// The text dumps of the route table, the ARP cache and the adapter list: one line per
// entry, fields separated by "|", addresses as Ipv4DumpText. Readers remove all spaces.

#include "platform/iphelper.h"

#include <QStringList>

#include <vector>

namespace voltari {

// Rows by destination, shortest mask first, then metric: the first row is the default
// route when there is one.
void SortRoutes(std::vector<IpRoute> &rows);

// One line per row, sorted; a failed read gives one line with the system's message.
QStringList RouteTableText(const IpTable<IpRoute> &table);
QStringList RouteTableText(IpHelper &ip);

// One line per entry; " ARP-cache empty." when there are none.
QStringList ArpTableText(const IpTable<IpNeighbour> &table);
QStringList ArpTableText(IpHelper &ip);

// Four lines per adapter (three when it has no address); "no entries." when there are none.
// Loopback adapters are left out, as they are not network adapters a user configures.
QStringList AdapterListText(const IpTable<IpAdapter> &table);
QStringList AdapterListText(IpHelper &ip);

// "3E-13-E6-48-08-ED"; "00-00-00-00-00-00" for none.
QString PhysicalAddressText(const QByteArray &bytes);

} // namespace voltari
