#pragma once

// Dotted IPv4 text as the route catalogue, the back end and the dumps write it.
// Addresses are host-order numbers: 192.168.1.1 is 0xC0A80101.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace voltari {

// Exactly four decimal numbers 0-255 joined by "." (one to three digits each, spaces
// around the whole text allowed). Anything else has no value: it never reads as 0.0.0.0.
std::optional<quint32> ParseIpv4Address(QStringView text);

// A valid address whose one bits are contiguous from the top (255.255.0.0, 0.0.0.0).
std::optional<quint32> ParseIpv4Mask(QStringView text);

// "192.168.1.1"
QString Ipv4Text(quint32 address);

// "192.168.  1.  1": every number right-aligned in three characters, as the dumps write it.
QString Ipv4DumpText(quint32 address);

// The same into a buffer of at least 16 bytes, for dumps of many rows.
void WriteIpv4DumpText(quint32 address, char *buffer);

} // namespace voltari
