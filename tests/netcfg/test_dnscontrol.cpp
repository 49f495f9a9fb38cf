// The DNS operations over adapter dumps, the machine hive and a resolver file of the
// test's own.
#include "netcfg/dnscontrol.h"
#include "netcfg/dnslist.h"
#include "netcfg/iptextdumps.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/resolvconfdns.h"
#include "shell/pas_comm.h"
#include "support/filebytes.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

// Every adapter made here has index 2 and status Up, so the dumps tell them apart only by name,
// type, gateway and addresses.
IpAdapter adapter(const QString &name, AdapterType type, std::vector<quint32> gateways,
                  std::vector<AdapterAddress> addresses)
{
    IpAdapter a;
    a.name = name;
    a.description = u"test"_s;
    a.friendlyName = name;
    a.index = 2;
    a.type = type;
    a.gateways = std::move(gateways);
    a.addresses = std::move(addresses);
    a.status = OperStatus::Up;
    return a;
}

// eth0 on the LAN with gateway 192.168.1.1; wg0 with 10.0.0.12; ppp0 with 10.0.0.1.
QStringList threeAdapters()
{
    IpTable<IpAdapter> table;
    table.rows = {
        adapter(u"eth0"_s, AdapterType::Ethernet, {0xC0A80101}, {{0xC0A8010A, 0xFFFFFF00}}),
        adapter(u"wg0"_s, AdapterType::Tunnel, {}, {{0x0A00000C, 0xFFFFFFFF}}),
        adapter(u"ppp0"_s, AdapterType::Ppp, {}, {{0x0A000001, 0xFFFFFFFF}}),
    };
    // This dump text is what the adapter walks read and what each DnsControlTest puts in
    // context.adapterList.
    return AdapterListText(table);
}

// PhysicalAdapterName finds the line whose gateway equals the given one and takes the name from
// the line before; any miss gives an empty name.
TEST(DnsAdapterWalk, PhysicalAdapterByGateway)
{
    const QStringList dump = threeAdapters();
    const struct {
        const char *name;
        QStringList dump;
        QString gateway;
        QString expected;
    } cases[] = {
        {"gateway of eth0", dump, u"192.168.1.1"_s, u"eth0"_s},
        {"no adapter has it", dump, u"192.168.9.1"_s, QString()},
        {"empty dump", {u"no entries."_s}, u"192.168.1.1"_s, QString()},
        // A matching first line has no line before it to name the adapter.
        {"match on the first line",
         {u"00000002|ether |00-00-00-00-00-00| 0|192.168.  1.  1|  0.  0.  0.  0"_s},
         u"192.168.1.1"_s,
         QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhysicalAdapterName(c.dump, c.gateway), c.expected) << c.name;
}

// VpnAdapterName matches an adapter's own address exactly, not as a substring, and names the
// adapter two lines above the match.
TEST(DnsAdapterWalk, VpnAdapterByWholeAddress)
{
    const QStringList dump = threeAdapters();
    const struct {
        const char *name;
        QString address;
        QString expected;
    } cases[] = {
        // Not wg0, whose 10.0.0.12 merely contains the text 10.0.0.1.
        {"containment is not a match", u"10.0.0.1"_s, u"ppp0"_s},
        {"exact", u"10.0.0.12"_s, u"wg0"_s},
        {"LAN address", u"192.168.1.10"_s, u"eth0"_s},
        {"no VPN address", QString(), QString()},
        {"address nowhere", u"10.9.9.9"_s, QString()},
        // The gateway on eth0's second line is not an address of an adapter.
        {"a gateway", u"192.168.1.1"_s, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VpnAdapterName(dump, c.address), c.expected) << c.name;
}

TEST(DnsList, ParsesOnlyCommaSeparatedIpv4Addresses)
{
    const struct {
        QString text;
        std::optional<std::vector<quint32>> expected;
    } cases[] = {
        {u"8.8.8.8,8.8.4.4"_s, std::vector<quint32>{0x08080808, 0x08080404}},
        {u"202.96.128.86"_s, std::vector<quint32>{0xCA608056}},
        {u"8.8.8.8, 8.8.4.4"_s, std::vector<quint32>{0x08080808, 0x08080404}},
        {u"1.1.1.1,8.8.8.8,9.9.9.9"_s, std::vector<quint32>{0x01010101, 0x08080808, 0x09090909}},
        {u"1.1.1.1,8.8.8.8,9.9.9.9,8.8.4.4"_s, std::nullopt}, // more than the resolver uses
        {u"dns.google"_s, std::nullopt},
        {u"8.8.8.8:53"_s, std::nullopt},
        {u"8.8. 8.8"_s, std::nullopt},
        {u"8.8.8.8;8.8.4.4"_s, std::nullopt},
        {u"8.8.8.8,"_s, std::nullopt},
        {u"256.1.1.1"_s, std::nullopt},
        {u"0.0.0.0"_s, std::nullopt},
        {u"224.0.0.1"_s, std::nullopt},
        {u"255.255.255.255"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseDnsList(c.text), c.expected) << c.text.toStdString();
}

class DnsControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session fields are cleared before and after so one test's SavedDnsSource or DnsChanged
        // cannot leak into the next.
        ResetSession();
        test::PutFile(resolvConf(), "nameserver 192.168.1.53\n");
        context.registry = reg.store.get();
        context.system = &system;
        // This gateway is eth0's in threeAdapters, so the local operations find eth0 unless a test
        // changes it.
        context.first = {u"203.0.113.9"_s, u"255.255.255.255"_s, u"192.168.1.1"_s};
        context.adapterList = threeAdapters();
    }
    void TearDown() override { ResetSession(); }

    QString resolvConf() const { return reg.dir.filePath(u"etc/resolv.conf"_s); }
    QByteArray resolvBytes() const { return test::FileBytes(resolvConf()); }
    // nullopt means the value is absent, which tests keep apart from a value that is present but
    // empty.
    std::optional<QString> value(const QString &adapter, const QString &name)
    {
        const QString key = InterfaceKey(adapter);
        if (!reg.store->valueExists(RegistryHive::LocalMachine, key, name))
            return std::nullopt;
        return reg.store->readString(RegistryHive::LocalMachine, key, name);
    }
    void putValue(const QString &adapter, const QString &name, const QString &text)
    {
        reg.store->createKey(RegistryHive::LocalMachine, InterfaceKey(adapter));
        reg.store->writeString(RegistryHive::LocalMachine, InterfaceKey(adapter), name, text);
    }

    test::TempRegistry reg;
    // reg must stay declared above this member: its initializer reads reg.dir.
    ResolvConfDns system{{resolvConf(), reg.dir.filePath(u"state"_s)}};
    DnsContext context;
};

TEST_F(DnsControlTest, InterfaceKeyIsUnderTheTcpipParameters)
{
    EXPECT_EQ(InterfaceKey(u"eth0"_s),
              u"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\eth0"_s);
}

// Source "2" marks a value taken from NameServer, "3" one taken from the system's servers.
TEST_F(DnsControlTest, GetLocalDnsReadsNameServerThenDhcpNameServer)
{
    putValue(u"eth0"_s, u"NameServer"_s, u"9.9.9.9"_s);
    getlocaldns(context);
    EXPECT_EQ(Session().SavedLocalDns, u"9.9.9.9"_s);
    EXPECT_EQ(Session().SavedDnsSource, u"2"_s);
    EXPECT_TRUE(Session().DnsChanged.isEmpty());

    // Empty "NameServer": the servers the system gives the adapter, as "DhcpNameServer".
    putValue(u"eth0"_s, u"NameServer"_s, QString());
    getlocaldns(context);
    EXPECT_EQ(Session().SavedLocalDns, u"192.168.1.53"_s);
    EXPECT_EQ(Session().SavedDnsSource, u"3"_s);
    // The servers read from the system are also written back to the hive.
    EXPECT_EQ(value(u"eth0"_s, u"DhcpNameServer"_s), u"192.168.1.53"_s);
}

TEST_F(DnsControlTest, GetLocalDnsWithDhcpValueOnlyInTheHive)
{
    // Without a system resolver, the DhcpNameServer already in the hive is the only source.
    context.system = nullptr;
    putValue(u"eth0"_s, u"DhcpNameServer"_s, u"192.168.1.1"_s);
    getlocaldns(context);
    EXPECT_EQ(Session().SavedLocalDns, u"192.168.1.1"_s);
    EXPECT_EQ(Session().SavedDnsSource, u"3"_s);
}

TEST_F(DnsControlTest, NothingHappensWithoutARouteEntry)
{
    // An empty first route entry stops getlocaldns, setlocaldns and setvpndns alike: no session
    // mark, no hive value, the resolver file untouched.
    context.first = {};
    getlocaldns(context);
    setlocaldns(context, u"8.8.8.8,8.8.4.4"_s);
    setvpndns(context, u"8.8.8.8,8.8.4.4"_s);
    EXPECT_TRUE(Session().SavedDnsSource.isEmpty());
    EXPECT_TRUE(Session().DnsChanged.isEmpty());
    EXPECT_FALSE(value(u"eth0"_s, u"NameServer"_s));
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

TEST_F(DnsControlTest, SetLocalDnsWritesTheValueAndTheSystemFollows)
{
    // The list goes to eth0's NameServer and, being addresses, into the resolver file too.
    setlocaldns(context, u"8.8.8.8,8.8.4.4"_s);
    EXPECT_EQ(value(u"eth0"_s, u"NameServer"_s), u"8.8.8.8,8.8.4.4"_s);
    EXPECT_EQ(Session().DnsChanged, u"2"_s);
    EXPECT_TRUE(resolvBytes().contains("nameserver 8.8.8.8\nnameserver 8.8.4.4\n"));

    // "aa" empties the value, which stays present, and gives the system its own again.
    setlocaldns(context, u"aa"_s);
    // value() returns an empty string here, not nullopt: the value is still present.
    EXPECT_EQ(value(u"eth0"_s, u"NameServer"_s), QString());
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

TEST_F(DnsControlTest, SetLocalDnsWithNoMatchingAdapterStillMarksTheChange)
{
    context.first.gateway = u"192.168.9.1"_s;
    setlocaldns(context, u"8.8.8.8"_s);
    EXPECT_EQ(Session().DnsChanged, u"2"_s);
    EXPECT_FALSE(value(u"eth0"_s, u"NameServer"_s));
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

TEST_F(DnsControlTest, SetVpnDnsWritesTheVpnAdapter)
{
    // setvpndns looks the adapter up by this client address, here ppp0's.
    context.clientAddress = u"10.0.0.1"_s;
    setvpndns(context, u"208.67.222.222,208.67.220.220"_s);
    EXPECT_EQ(value(u"ppp0"_s, u"NameServer"_s), u"208.67.222.222,208.67.220.220"_s);
    EXPECT_FALSE(value(u"wg0"_s, u"NameServer"_s));
    EXPECT_EQ(Session().DnsChanged, u"2"_s);
}

TEST_F(DnsControlTest, SetVpnDnsWithoutALinkWritesNothingButMarksTheChange)
{
    // clientAddress stays empty, so no VPN adapter is found.
    setvpndns(context, u"8.8.8.8,8.8.4.4"_s);
    EXPECT_FALSE(value(u"ppp0"_s, u"NameServer"_s));
    EXPECT_FALSE(value(u"wg0"_s, u"NameServer"_s));
    EXPECT_EQ(Session().DnsChanged, u"2"_s);
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

TEST_F(DnsControlTest, ListThatIsNotServersReachesTheRegistryOnly)
{
    // The hive takes the text as given while the resolver file keeps 192.168.1.53.
    setlocaldns(context, u"dns.example"_s);
    EXPECT_EQ(value(u"eth0"_s, u"NameServer"_s), u"dns.example"_s);
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

TEST_F(DnsControlTest, ChangeLeftFromAnEarlierRunIsRecoverable)
{
    setlocaldns(context, u"8.8.8.8,8.8.4.4"_s);
    setvpndns(context, u"8.8.8.8,8.8.4.4"_s);
    ResetSession(); // the next start

    getlocaldns(context);
    // The stored value is the client's own: "recover" must give the system's setting back.
    EXPECT_EQ(Session().SavedLocalDns, u"192.168.1.53"_s);
    EXPECT_EQ(Session().SavedDnsSource, u"3"_s);
    // getlocaldns recognises the stored list as the client's own and sets DnsChanged again.
    EXPECT_EQ(Session().DnsChanged, u"2"_s);
    EXPECT_TRUE(resolvBytes().contains("nameserver 8.8.8.8\n")); // left as it is

    // "aa" then restores the system's servers even though this session set nothing.
    setlocaldns(context, u"aa"_s);
    EXPECT_EQ(resolvBytes(), "nameserver 192.168.1.53\n");
}

} // namespace
} // namespace voltari
