#pragma once

// What the client reads back from the text dumps.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace voltari {

// The next hop of the first route line (field 3), spaces removed: the local default gateway.
// Empty when there is no line.
QString LocalDefaultGateway(const QStringList &routeTableText);

// The interface of the first ARP line whose address (field 3) is the gateway, from its
// hexadecimal field 1. 0 when there is no such line or its index is not hexadecimal:
// the system then picks the interface from the gateway itself.
quint32 GatewayInterfaceIndex(const QStringList &arpTableText, const QString &gateway);

// The hidden "查看网卡" button: one message per adapter-list line, its first "|" field.
QStringList AdapterButtonMessages(const QStringList &adapterListText);

} // namespace voltari
