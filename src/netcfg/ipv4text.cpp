/*
 * Reads and writes dotted IPv4 addresses held as host-order 32-bit numbers: a strict parser, a
 * mask check built on it, and a plain print form and a fixed-width one.
 */
#include "netcfg/ipv4text.h"

#include <cstdio>

namespace voltari {

std::optional<quint32> ParseIpv4Address(QStringView text)
{
    text = text.trimmed();
    quint32 address = 0;
    int parts = 0;
    qsizetype i = 0;
    while (parts < 4) {
        int digits = 0;
        quint32 number = 0;
        // A fourth digit is still read, so "1234" fails on the digit count.
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 4) {
            number = number * 10 + quint32(text[i].unicode() - u'0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || number > 255)
            return std::nullopt;
        address = (address << 8) | number;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != u'.')
                return std::nullopt;
            ++i;
        }
    }
    if (i != text.size())
        return std::nullopt;
    return address;
}

std::optional<quint32> ParseIpv4Mask(QStringView text)
{
    const std::optional<quint32> mask = ParseIpv4Address(text);
    if (!mask)
        return std::nullopt;
    const quint32 hostBits = ~*mask;
    if ((hostBits & (hostBits + 1u)) != 0)
        return std::nullopt;
    return mask;
}

QString Ipv4Text(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

void WriteIpv4DumpText(quint32 address, char *buffer)
{
    std::snprintf(buffer, 16, "%3u.%3u.%3u.%3u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
}

QString Ipv4DumpText(quint32 address)
{
    char buffer[16];
    WriteIpv4DumpText(address, buffer);
    return QString::fromLatin1(buffer);
}

} // namespace voltari
