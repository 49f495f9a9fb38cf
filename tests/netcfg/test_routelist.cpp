/*
 * Fetches the offered route modes from a demo back-end process that each test starts. The tests
 * check both the returned mode names and the catalogue left in the session. The session is reset
 * before and after each test so the language and catalogue don't carry over.
 */
#include "netcfg/routecatalogue.h"
#include "shell/pas_comm.h"
#include "support/backendprocess.h"
#include "textweb/inidocument.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

class RouteList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        QString error;
        ASSERT_TRUE(backend.start(QStringLiteral(VOLTARI_DEMO_FIXTURE), &error))
            << error.toStdString();
        // Points the session at the back end's host so that LoadOfferedRouteModes asks this
        // process.
        Session().ServiceHost = backend.checkHost();
    }
    void TearDown() override { ResetSession(); }

    test::BackendProcess backend;
};

TEST_F(RouteList, OfferedModesAreLoadedInTheLanguageOfTheSession)
{
    struct Case {
        int language;
        QStringList modes;
    };
    const Case cases[] = {
        {1, {u"全局加速"_s, u"海外加速"_s, u"游戏加速"_s}},
        {2, {u"global"_s, u"Overseas"_s, u"Gaming"_s}},
    };
    for (const Case &c : cases) {
        Session().RouteListOffered = u"2"_s;
        Session().LanguageCode = c.language;
        // The mode list equals the catalogue's section names, given in the session language: codes
        // 1 and 2 name the same three modes differently.
        EXPECT_EQ(LoadOfferedRouteModes(), c.modes);
        ASSERT_TRUE(Session().RouteCatalogue);
        EXPECT_EQ(Session().RouteCatalogue->sections(), c.modes);
    }
}

TEST_F(RouteList, NothingIsFetchedOrReplacedWhenModesAreNotOffered)
{
    const auto before = LoadRouteCatalogue(u"[keep]\nr1=10.0.0.0|255.0.0.0\n"_s);
    Session().RouteListOffered = u"1"_s;
    EXPECT_EQ(LoadOfferedRouteModes(), std::nullopt);
    // Compared by identity, so the catalogue object was not replaced, not merely left equal.
    EXPECT_EQ(Session().RouteCatalogue, before);

    // Offered, but the back end sends nothing: the old catalogue stays too.
    Session().RouteListOffered = u"2"_s;
    ASSERT_TRUE(backend.setFault(u"check"_s, u"*"_s, u"empty"_s));
    EXPECT_EQ(LoadOfferedRouteModes(), std::nullopt);
    EXPECT_EQ(Session().RouteCatalogue, before);
}

} // namespace
} // namespace voltari
