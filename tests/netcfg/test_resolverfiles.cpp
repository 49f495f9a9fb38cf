/*
 * Checks two text parsers. ResolvConfNameservers takes the IPv4 nameserver addresses from
 * resolv.conf text in file order. ParseNetworkdLease takes the DHCP server and the DNS addresses
 * from lease text.
 */
#include "platform/linux/resolverfiles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

TEST(ResolverFiles, NameserversInOrderIpv4Only)
{
    const QString text = u"# generated\n"
                         u"search example.invalid\n"
                         u"nameserver 10.255.255.53\n"
                         u"nameserver\t192.168.1.1  # router\n"
                         u"nameserver fe80::1\n"
                         u"nameservers 1.1.1.1\n"
                         u"  nameserver 8.8.8.8\n"_s;
    EXPECT_EQ(ResolvConfNameservers(text),
              (std::vector<quint32>{0x0AFFFF35u, 0xC0A80101u, 0x08080808u}));
    EXPECT_TRUE(ResolvConfNameservers(QString()).empty());
}

TEST(ResolverFiles, LeaseGivesServerAndDns)
{
    const LeaseInfo lease = ParseNetworkdLease(u"# This is private data.\n"
                                               u"ADDRESS=192.168.1.10\n"
                                               u"SERVER_ADDRESS=192.168.1.1\n"
                                               u"DNS=192.168.1.1 9.9.9.9 bad\n"_s);
    EXPECT_EQ(lease.dhcpServers, std::vector<quint32>{0xC0A80101u});
    // The token "bad" isn't an address and is dropped; the valid addresses keep their order.
    EXPECT_EQ(lease.dnsServers, (std::vector<quint32>{0xC0A80101u, 0x09090909u}));
}

} // namespace
} // namespace voltari
