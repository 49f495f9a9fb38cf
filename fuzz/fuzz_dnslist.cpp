// The DNS server lists the user types, and the walks over the adapter dump that find the
// adapters whose servers are set.

#include "fuzzcheck.h"

#include "netcfg/dnscontrol.h"
#include "netcfg/dnslist.h"
#include "netcfg/ipv4text.h"
#include "textweb/MYString.h"

#include <cstring>

namespace {

using namespace voltari;

void checkList(const QString &text)
{
    const auto servers = ParseDnsList(text);
    if (!servers)
        return;
    // Only server addresses, no more than the resolver asks, each one a piece of the text.
    FUZZ_CHECK(!servers->empty() && servers->size() <= std::size_t(kMaxDnsServers));
    const QStringList pieces = text.split(u',');
    FUZZ_CHECK(pieces.size() == qsizetype(servers->size()));
    for (std::size_t i = 0; i < servers->size(); ++i) {
        const quint32 server = (*servers)[i];
        FUZZ_CHECK(ParseIpv4Address(pieces[qsizetype(i)]) == server);
        FUZZ_CHECK(ParseIpv4Address(Ipv4Text(server)) == server);
        FUZZ_CHECK(server >> 24 != 0 && server >> 24 < 224);
    }
    // Written back, it reads as the same list.
    const QString joined = DnsListText(*servers);
    FUZZ_CHECK(!joined.contains(u' '));
    FUZZ_CHECK(ParseDnsList(joined) == servers);
}

QString firstField(const QString &line)
{
    return SplitPieces(line, QStringLiteral("|"), 10).value(0);
}

bool isFirstFieldOfSomeLine(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        if (firstField(line) == name)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    checkList(text);
    checkList(fuzz::codeUnits(data, size));

    // Any list of server addresses is written so that it reads back.
    std::vector<quint32> servers;
    for (std::size_t at = 0; at + 4 <= size && servers.size() < std::size_t(kMaxDnsServers);
         at += 4) {
        quint32 server = 0;
        std::memcpy(&server, data + at, 4);
        if (server >> 24 != 0 && server >> 24 < 224)
            servers.push_back(server);
    }
    if (!servers.empty())
        FUZZ_CHECK(ParseDnsList(DnsListText(servers)) == servers);

    // The dump walks name an adapter only from a line that is there.
    const QStringList lines = text.split(u'\n');
    const QString probe = lines.value(0).trimmed();
    const QString physical = PhysicalAdapterName(lines, probe);
    if (!physical.isEmpty())
        FUZZ_CHECK(isFirstFieldOfSomeLine(lines, physical));
    const QString vpn = VpnAdapterName(lines, probe);
    if (!vpn.isEmpty())
        FUZZ_CHECK(!probe.isEmpty() && isFirstFieldOfSomeLine(lines, vpn));
    FUZZ_CHECK(VpnAdapterName(lines, QString()).isEmpty());

    // Placed first, an adapter with the gateway and an address is found whatever follows.
    if (!servers.empty()) {
        const QString gateway = Ipv4Text(servers.front());
        const QString name = QStringLiteral("adapter");
        QStringList dump = {name + QStringLiteral("|Ethernet"),
                            QStringLiteral("x|x|x|x| ") + gateway + QStringLiteral(" |x"),
                            QStringLiteral("1 IP Addresse(s): |") + gateway +
                                QStringLiteral("/255.255.255.0")};
        dump += lines;
        FUZZ_CHECK(PhysicalAdapterName(dump, gateway) == name);
        FUZZ_CHECK(VpnAdapterName(dump, gateway) == name);
    }
    return 0;
}
