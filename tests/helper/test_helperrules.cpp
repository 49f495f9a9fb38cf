// The daemon's rules for routes and DNS, and the route rows of the protocol: tables of
// allowed, refused and malformed values.
#include "helper/dnsrules.h"
#include "platform/helper/routerules.h"
#include "platform/helper/routewire.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace voltari::helper {
namespace {

constexpr quint32 kGateway = 0xC0A80101u; // 192.168.1.1

TEST(RouteRules, RoutesToCreate)
{
    struct Case {
        const char *name;
        // Fields in order are destination, mask, next hop, interface index and metric. A zero next
        // hop with a nonzero interface is an on-link route.
        RouteSpec route;
        int error;
    };
    // Malformed input is EINVAL: a mask must be contiguous ones from the top (0xFF00FF00 has a
    // zero byte between ones, 0x000000FF starts from the bottom), the destination may have no bits
    // outside the mask, and a route needs a next hop or an interface. Well-formed but forbidden
    // targets are EPERM. The lower half from zero is refused; it covers both the this-network and
    // loopback cases, while the upper half covers neither.
    const Case cases[] = {
        {"host route via a gateway", {0xCB007109u, 0xFFFFFFFFu, kGateway, 0, 0}, 0},
        {"network via a gateway on an interface", {0x0A000000u, 0xFF000000u, kGateway, 2, 5}, 0},
        {"network on a link", {0x0A000000u, 0xFF000000u, 0, 7, 0}, 0},
        {"upper half of the space", {0x80000000u, 0x80000000u, kGateway, 0, 0}, 0},
        {"default route", {0, 0, kGateway, 0, 0}, EPERM},
        {"mask with a hole", {0x0A000000u, 0xFF00FF00u, kGateway, 0, 0}, EINVAL},
        {"mask from the bottom", {0, 0x000000FFu, kGateway, 0, 0}, EINVAL},
        {"host bits outside the mask", {0x0A000001u, 0xFF000000u, kGateway, 0, 0}, EINVAL},
        {"loopback network", {0x7F000000u, 0xFF000000u, kGateway, 0, 0}, EPERM},
        {"this network", {0x00000000u, 0xFF000000u, kGateway, 0, 0}, EPERM},
        {"lower half from zero", {0x00000000u, 0x80000000u, kGateway, 0, 0}, EPERM},
        {"multicast", {0xE0000000u, 0xF0000000u, kGateway, 0, 0}, EPERM},
        {"broadcast", {0xFFFFFFFFu, 0xFFFFFFFFu, kGateway, 0, 0}, EPERM},
        {"next hop on loopback", {0x0A000000u, 0xFF000000u, 0x7F000001u, 0, 0}, EPERM},
        {"next hop multicast", {0x0A000000u, 0xFF000000u, 0xE0000001u, 0, 0}, EPERM},
        {"next hop broadcast", {0x0A000000u, 0xFF000000u, 0xFFFFFFFFu, 0, 0}, EPERM},
        {"neither next hop nor interface", {0x0A000000u, 0xFF000000u, 0, 0, 0}, EINVAL},
    };
    for (const Case &c : cases) {
        const RouteVerdict verdict = CheckRouteToCreate(c.route);
        EXPECT_EQ(verdict.error, c.error) << c.name;
        // The reason string must be empty exactly when the route is accepted, so every refusal
        // carries a reason.
        EXPECT_EQ(verdict.why.isEmpty(), c.error == 0) << c.name;
    }
}

TEST(RouteRules, RowsToDelete)
{
    // The only kernel row: a directly connected network on interface 2 with protocol Local. Each
    // delete below is checked against this table.
    IpRoute lan{0xC0A80100u, 0xFFFFFF00u, 0, 2, RouteType::Direct, RouteProtocol::Local, 0, 0};
    const std::vector<IpRoute> kernels{lan};
    // Builds an Indirect row whose seventh field, the next-hop AS, is 0 and whose protocol
    // defaults to NetMgmt.
    auto row = [](quint32 destination, quint32 mask, quint32 nextHop, quint32 interfaceIndex,
                  quint32 metric, RouteProtocol protocol = RouteProtocol::NetMgmt) {
        return IpRoute{destination,         mask,     nextHop, interfaceIndex,
                       RouteType::Indirect, protocol, 0,       metric};
    };
    struct Case {
        const char *name;
        IpRoute row;
        int error;
    };
    // A row for the LAN's network is allowed only when its next hop, interface or metric sets it
    // apart from the kernel row. The same fields with protocol NetMgmt are still EPERM, as is
    // interface 0 with no next hop. Protocol Local is refused even for another network.
    const Case cases[] = {
        {"a static route", row(0x0A000000u, 0xFF000000u, kGateway, 2, 0), 0},
        {"the LAN's network via a gateway", row(0xC0A80100u, 0xFFFFFF00u, kGateway, 2, 0), 0},
        {"the LAN's network on another link", row(0xC0A80100u, 0xFFFFFF00u, 0, 9, 0), 0},
        {"the LAN's network at another metric", row(0xC0A80100u, 0xFFFFFF00u, 0, 2, 7), 0},
        {"a kernel route as such", lan, EPERM},
        {"a kernel route said to be static", row(0xC0A80100u, 0xFFFFFF00u, 0, 2, 0), EPERM},
        {"any row of that network", row(0xC0A80100u, 0xFFFFFF00u, 0, 0, 0), EPERM},
        {"kernel protocol elsewhere",
         row(0x0A000000u, 0xFF000000u, kGateway, 2, 0, RouteProtocol::Local), EPERM},
        {"default route", row(0, 0, kGateway, 2, 0), EPERM},
        {"mask with a hole", row(0x0A000000u, 0xFF00FF00u, kGateway, 2, 0), EINVAL},
        {"host bits", row(0x0A000001u, 0xFF000000u, kGateway, 2, 0), EINVAL},
        {"loopback", row(0x7F000000u, 0xFF000000u, 0, 1, 0), EPERM},
        {"multicast", row(0xE0000000u, 0xF0000000u, 0, 2, 0), EPERM},
    };
    for (const Case &c : cases) {
        const RouteVerdict verdict = CheckRouteToDelete(c.row, kernels);
        EXPECT_EQ(verdict.error, c.error) << c.name;
    }
}

TEST(RouteWire, RowsTravelBothWays)
{
    // A metric of 0xFFFFFFFF checks that full 32-bit unsigned values survive JSON without
    // truncation or sign change.
    const std::vector<RouteSpec> specs{{0x0A000000u, 0xFF000000u, kGateway, 3, 0xFFFFFFFFu},
                                       {0xCB007109u, 0xFFFFFFFFu, 0, 9, 0}};
    const auto backSpecs = ReadRouteSpecRows(RouteSpecRows(specs));
    ASSERT_TRUE(backSpecs);
    ASSERT_EQ(backSpecs->size(), 2u);
    EXPECT_EQ((*backSpecs)[0].metric, 0xFFFFFFFFu);
    EXPECT_EQ((*backSpecs)[1].interfaceIndex, 9u);

    const std::vector<IpRoute> rows{{0x0A000000u, 0xFF000000u, kGateway, 3, RouteType::Indirect,
                                     RouteProtocol::Dhcp, 65000, 20}};
    const auto backRows = ReadIpRouteRows(IpRouteRows(rows));
    ASSERT_TRUE(backRows);
    ASSERT_EQ(backRows->size(), 1u);
    EXPECT_EQ((*backRows)[0].protocol, RouteProtocol::Dhcp);
    EXPECT_EQ((*backRows)[0].nextHopAs, 65000u);
    EXPECT_EQ((*backRows)[0].metric, 20u);

    // A change with error 0 reads back as ok; the errno and its message travel together.
    const std::vector<RouteChange> changes{{0, QString()}, {EEXIST, u"File exists"_s}};
    const auto backChanges = ReadRouteChangeRows(RouteChangeRows(changes));
    ASSERT_TRUE(backChanges);
    ASSERT_EQ(backChanges->size(), 2u);
    EXPECT_TRUE((*backChanges)[0].ok());
    EXPECT_EQ((*backChanges)[1].error, EEXIST);
    EXPECT_EQ((*backChanges)[1].message, u"File exists"_s);
}

TEST(RouteWire, MalformedRowsAreNotRead)
{
    // Each text breaks one rule: not an array, four or six cells instead of five, a cell that is a
    // string, negative, fractional, above 32 bits or null, a trailing non-row, or rows in an
    // object keyed by index.
    const char *specs[] = {
        R"({"v": 5})",
        R"({"v": [[1, 2, 3, 4]]})",
        R"({"v": [[1, 2, 3, 4, 5, 6]]})",
        R"({"v": [[1, 2, 3, 4, "5"]]})",
        R"({"v": [[1, 2, 3, 4, -5]]})",
        R"({"v": [[1, 2, 3, 4, 5.5]]})",
        R"({"v": [[1, 2, 3, 4, 4294967296]]})",
        R"({"v": [[1, 2, 3, 4, null]]})",
        R"({"v": [[1, 2, 3, 4, 5], {}]})",
        R"({"v": {"0": [1, 2, 3, 4, 5]}})",
    };
    for (const char *text : specs) {
        const QJsonValue value = QJsonDocument::fromJson(text).object().value(u"v");
        EXPECT_FALSE(ReadRouteSpecRows(value)) << text;
    }
    // Route rows have eight cells with the type fifth. The cases are a type of 0, a type of 5,
    // seven cells, and a protocol given as a boolean.
    const char *rows[] = {
        R"({"v": [[1, 2, 3, 4, 0, 3, 0, 0]]})",
        R"({"v": [[1, 2, 3, 4, 5, 3, 0, 0]]})",
        R"({"v": [[1, 2, 3, 4, 4, 3, 0]]})",
        R"({"v": [[1, 2, 3, 4, 4, true, 0, 0]]})",
    };
    for (const char *text : rows) {
        const QJsonValue value = QJsonDocument::fromJson(text).object().value(u"v");
        EXPECT_FALSE(ReadIpRouteRows(value)) << text;
    }
    // Change rows must be exactly an unsigned errno and a string. One cell, a string errno, a
    // negative errno and a numeric message all fail.
    const char *changes[] = {R"({"v": [[0]]})", R"({"v": [["0", ""]]})", R"({"v": [[-1, ""]]})",
                             R"({"v": [[0, 0]]})"};
    for (const char *text : changes) {
        const QJsonValue value = QJsonDocument::fromJson(text).object().value(u"v");
        EXPECT_FALSE(ReadRouteChangeRows(value)) << text;
    }
    // An empty array reads as an empty list rather than a failure.
    EXPECT_TRUE(ReadRouteSpecRows(QJsonArray()));
}

TEST(DnsRules, AdapterNames)
{
    struct Case {
        QString name;
        bool allowed;
    };
    // The limit is 15 bytes of UTF-8, not 15 characters: é takes two bytes, so seven of them plus
    // a hyphen make 15 and eight make 16. The empty name, . and .., slashes, colons, spaces and
    // control characters are all refused.
    const Case cases[] = {
        {u"eth0"_s, true},
        {u"ppp0"_s, true},
        {u"v0"_s, true},
        {u"wlp2s0.100"_s, true},
        {u"fifteen-bytes-x"_s, true},
        {u"sixteen-bytes-xx"_s, false},
        {u"ééééééé-"_s, true},  // 15 bytes
        {u"éééééééé"_s, false}, // 16 bytes
        {QString(), false},
        {u"."_s, false},
        {u".."_s, false},
        {u"../etc"_s, false},
        {u"eth0/x"_s, false},
        {u"eth0:1"_s, false},
        {u"eth 0"_s, false},
        {u"eth0\n"_s, false},
        {u"\t"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdapterNameProblem(c.name).isEmpty(), c.allowed) << c.name.toStdString();
}

TEST(DnsRules, ServerLists)
{
    struct Case {
        const char *name;
        std::vector<quint32> servers;
        bool allowed;
    };
    const Case cases[] = {
        {"one", {0x08080808u}, true},
        {"a local resolver", {0x7F000035u}, true},
        {"eight", std::vector<quint32>(8, 0x08080808u), true},
        {"none", {}, false},
        {"nine", std::vector<quint32>(9, 0x08080808u), false},
        {"0.0.0.0", {0x08080808u, 0}, false},
        {"this network", {0x00000001u}, false},
        {"multicast", {0xE00000FBu}, false},
        {"top of multicast", {0xEFFFFFFFu}, false},
        {"broadcast", {0xFFFFFFFFu}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DnsServersProblem(c.servers).isEmpty(), c.allowed) << c.name;
}

} // namespace
} // namespace voltari::helper
