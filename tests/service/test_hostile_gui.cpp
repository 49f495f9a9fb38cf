// The login and the line list refresh against a back end that answers with hostile bodies:
// the user sees the exchange's own message or nothing, the window never hangs, and what
// the client had (preferences, catalogue) stays unless a reply replaced it.
#include "loginguitest.h"

#include "service/pas_frmlogin.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "support/hostilemodes.h"
#include "textweb/inidocument.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using test::ReplyLeft;

const QString kUserCheck = u"/sysadmin/useradmin/usercheckqx25.php"_s;
const QString kRefresh = u"/sysadmin/useradmin/flushvpnlistqx25.php"_s;
const QString kNetworkZh = u"服务器繁忙或此时网络质量差，请重新尝试连接或稍后再试"_s;
const QString kRefreshFailedZh = u"无法更新服务器列表，请稍后再试"_s;

class HostileBackend : public test::LoginGuiTest,
                       public ::testing::WithParamInterface<test::HostileMode> {
protected:
    void setFault(const QString &page)
    {
        ASSERT_TRUE(backend->setFault(u"both"_s, page, QString::fromLatin1(GetParam().name)));
    }
};

TEST_P(HostileBackend, LoginShowsTheNetworkMessageOrGoesOnAndKeepsThePreferences)
{
    // A failed login writes nothing; a successful one only its own choices (the name is
    // not remembered: the box is unchecked), never a setting.
    putUserDWord(u"saveautodial"_s, 1);
    putUserString(u"username"_s, u"earlier"_s);
    putUserString(u"shortcutname"_s, u"F8"_s);
    mainWindow();
    auto w = openLogin();
    setFault(kUserCheck);

    QElapsedTimer clock;
    clock.start();
    login(*w, u"demo"_s, u"demo123"_s);
    EXPECT_LT(clock.elapsed(), test::kHangBoundMs);

    switch (GetParam().left) {
    case ReplyLeft::Nothing:
        ASSERT_EQ(modals->boxes.size(), 1u);
        EXPECT_EQ(modals->boxes[0].text, kNetworkZh);
        EXPECT_FALSE(Session().LoggedIn);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->Label3->isVisible());
        EXPECT_EQ(userDWord(u"saveautodial"_s), 1u);
        break;
    case ReplyLeft::Garbage:
        // Any other reply is the account's text: the login goes on, and it is shown as text.
        EXPECT_TRUE(modals->boxes.empty());
        EXPECT_TRUE(Session().LoggedIn);
        EXPECT_FALSE(Session().AccountInfo.isEmpty());
        EXPECT_EQ(mainWindow().userlabel->textFormat(), Qt::PlainText);
        break;
    case ReplyLeft::Intact:
        EXPECT_TRUE(modals->boxes.empty());
        EXPECT_TRUE(Session().LoggedIn);
        EXPECT_EQ(Session().AccountInfo, u"剩余天数: 25"_s);
        break;
    }
    EXPECT_EQ(userString(u"username"_s), u"earlier"_s);
    EXPECT_EQ(userString(u"shortcutname"_s), u"F8"_s);
}

TEST_P(HostileBackend, RefreshShowsItsMessageAndKeepsTheCatalogueOrTakesTheReply)
{
    Tfrmmain &m = mainWindow();
    auto w = openLogin();
    login(*w, u"demo"_s, u"demo123"_s);
    ASSERT_TRUE(Session().LoggedIn);
    m.N14Click();
    ASSERT_TRUE(modals->boxes.empty());
    const auto before = Session().LineCatalogue;
    ASSERT_TRUE(before);
    const int rows = m.vt1->model()->rowCount();
    ASSERT_GT(rows, 0);

    setFault(kRefresh);
    QElapsedTimer clock;
    clock.start();
    m.N14Click();
    EXPECT_LT(clock.elapsed(), test::kHangBoundMs);

    const auto after = Session().LineCatalogue;
    ASSERT_TRUE(after);
    switch (GetParam().left) {
    case ReplyLeft::Nothing:
        ASSERT_EQ(modals->boxes.size(), 1u);
        EXPECT_EQ(modals->boxes[0].text, kRefreshFailedZh);
        EXPECT_EQ(after, before);
        EXPECT_EQ(m.vt1->model()->rowCount(), rows);
        EXPECT_EQ(m.AreaTxt2->count(), int(before->sections().size()));
        break;
    case ReplyLeft::Garbage:
        // Not an INI document, yet a reply: it replaces the catalogue, and the lists show it.
        EXPECT_TRUE(modals->boxes.empty());
        EXPECT_NE(after, before);
        EXPECT_EQ(m.AreaTxt2->count(), int(after->sections().size()));
        break;
    case ReplyLeft::Intact:
        EXPECT_TRUE(modals->boxes.empty());
        EXPECT_NE(after, before);
        EXPECT_EQ(after->sections(), before->sections());
        EXPECT_EQ(m.vt1->model()->rowCount(), rows);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileBackend, ::testing::ValuesIn(test::kHostileModes),
                         test::HostileModeName);

} // namespace
} // namespace voltari
