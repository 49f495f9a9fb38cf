// The main window's route controls offscreen, over an in-memory route table: the hidden
// route buttons, and mode changes while routes are applied.
#include "netcfg/routecatalogue.h"
#include "netcfg/routeplan.h"
#include "shell/mainwindowtest.h"
#include "shell/messagebox.h"
#include "support/messageboxdriver.h"

#include <QComboBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

constexpr quint32 kGateway = 0xC0A80101u; // 192.168.1.1
constexpr quint32 kLanIndex = 2;

class RouteControls : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Session().ServiceIp = u"203.0.113.9"_s;
        // Destination and mask keep their defaults; destinations() reports this row as 0.
        IpRoute defaultRoute;
        defaultRoute.nextHop = kGateway;
        defaultRoute.interfaceIndex = kLanIndex;
        ip->table.rows.push_back(defaultRoute);
        ip->arp.rows = {
            {kLanIndex, QByteArray::fromHex("020000000001"), kGateway, NeighbourType::Dynamic}};
    }

    // Destinations in table order, so tests see which routes exist and where appended ones land.
    std::vector<quint32> destinations() const
    {
        std::vector<quint32> list;
        for (const IpRoute &r : ip->table.rows)
            list.push_back(r.destination);
        return list;
    }
};

TEST_F(RouteControls, HiddenButtonsAddAndDeleteThePendingRoutes)
{
    Tfrmmain &main = openMain();
    main.sButton1->click();
    EXPECT_EQ(destinations(), (std::vector<quint32>{0, 0xCB007109u}));
    EXPECT_TRUE(Session().RoutesApplied);

    // The second hidden button deletes the route the first one added, leaving only the default
    // route.
    main.sButton2->click();
    EXPECT_EQ(destinations(), std::vector<quint32>{0});
    EXPECT_FALSE(Session().RoutesApplied);
}

TEST_F(RouteControls, AdapterButtonShowsTheFirstFieldOfEveryAdapterLine)
{
    IpAdapter lan;
    lan.name = u"eth0"_s;
    lan.description = u"Intel PRO/1000"_s;
    lan.friendlyName = u"LAN"_s;
    lan.index = 2;
    lan.type = AdapterType::Ethernet;
    lan.addresses = {{0xC0A8010Au, 0xFFFFFF00u}};
    ip->adapterTable.rows = {lan};

    Tfrmmain &main = openMain();
    test::MessageBoxDriver boxes;
    main.sButton3->click();
    std::vector<QString> texts;
    for (const auto &seen : boxes.seen()) {
        EXPECT_EQ(seen.title, AppTitle());
        texts.push_back(seen.text);
    }
    // One box per adapter line: the name, the index zero-padded to eight digits, the address line
    // with each octet padded to three characters, and a final line of two spaces.
    EXPECT_EQ(texts, (std::vector<QString>{u"eth0"_s, u"00000002"_s,
                                           u"1 IP Addresse(s): 192.168.  1. 10/255.255.255.  0 "_s,
                                           u"  "_s}));
}

TEST_F(RouteControls, ChangingTheModeWhileConnectedKeepsWhatDisconnectRemoves)
{
    Session().RouteListOffered = u"2"_s;
    LoadRouteCatalogue(u"[全局加速]\n[海外加速]\nr1=10.0.0.0|255.0.0.0\n"
                       u"[游戏加速]\nr1=100.64.0.0|255.192.0.0\n"_s);
    Tfrmmain &main = openMain();
    main.routetype->addItems({u"海外加速"_s, u"游戏加速"_s});
    main.routetype->setCurrentIndex(1);
    main.routetypeChange();
    // Index 1 selects the second item, whose catalogue section holds one route, so AddRoutes adds
    // exactly one.
    ASSERT_EQ(main.routePlan()->AddRoutes().done, 1);
    // Set by hand so that FormClose treats the added route as applied.
    Session().RoutesApplied = true;

    // The mode box returns to index 0 and the game box is then used while the route is applied;
    // disconnect must still remove the added route and leave the default route.
    main.routetype->setCurrentIndex(0);
    main.routetypeChange();
    main.com_game->addItem(u"游戏加速"_s);
    main.com_game->setCurrentIndex(0);
    main.com_gameClick();

    main.FormClose(); // removes the applied routes
    EXPECT_EQ(destinations(), std::vector<quint32>{0});
    EXPECT_FALSE(Session().RoutesApplied);
}

} // namespace
} // namespace voltari
