/*
 * Stateless checks returning a refusal text, or an empty QString that the caller reads as allowed.
 */
#include "helper/dnsrules.h"

#include <algorithm>

namespace voltari::helper {

QString AdapterNameProblem(const QString &name)
{
    // IFNAMSIZ less its terminating zero, counted in bytes as the kernel does.
    if (name.isEmpty() || name.toUtf8().size() > 15)
        return QStringLiteral("an adapter name has 1 to 15 bytes");
    if (name == u"." || name == u"..")
        return QStringLiteral("\".\" and \"..\" are not adapter names");
    // As the kernel's own check of names.
    const bool bad = std::any_of(name.begin(), name.end(),
                                 [](QChar c) { return c == u'/' || c == u':' || c.isSpace(); });
    if (bad)
        return QStringLiteral("an adapter name holds no \"/\", \":\" or white space");
    return {};
}

QString DnsServersProblem(std::span<const quint32> servers)
{
    // An empty list and one over kMaxDnsServers get the same message.
    if (servers.empty() || servers.size() > kMaxDnsServers)
        return QStringLiteral("1 to %1 servers").arg(kMaxDnsServers);
    for (const quint32 server : servers) {
        if ((server >> 24) == 0 || (server >> 28) == 0xE || server == 0xFFFFFFFFu)
            return QStringLiteral("a server in 0.0.0.0/8, multicast or broadcast");
    }
    return {};
}

} // namespace voltari::helper
