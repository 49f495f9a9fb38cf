// The credential request of a dial against a back end that answers with hostile bodies:
// the panel shows the dial's own message, the dial goes on only with the page's own answer,
// and nothing is added to the route table for a dial that stopped.
#include "dial/dialguitest.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "support/hostilemodes.h"
#include "support/messageboxdriver.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

namespace voltari::test {
namespace {

class HostileCredentials : public DialGuiTest, public ::testing::WithParamInterface<HostileMode> {};

TEST_P(HostileCredentials, TheDialStopsWithItsMessageOrGoesOnWithTheAnswer)
{
    Tfrmmain &w = login();
    MessageBoxDriver boxes;
    ASSERT_TRUE(backend.setFault(QStringLiteral("both"),
                                 QStringLiteral("/sysadmin/useradmin/ipcheckqx25.php"),
                                 QString::fromLatin1(GetParam().name)));
    chooseLine(QStringLiteral("Issued-2"));
    QElapsedTimer clock;
    clock.start();
    press(w.btn_conn);

    switch (GetParam().left) {
    case ReplyLeft::Nothing:
        ASSERT_TRUE(waitFor(
            [&] {
                return w.statuslabel->text().startsWith(
                    QStringLiteral("network quality is poor, please try connecting again"));
            },
            kHangBoundMs));
        EXPECT_TRUE(w.btn_conn->isEnabled());
        EXPECT_TRUE(boxes.seen().empty());
        break;
    case ReplyLeft::Garbage:
        ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty() && w.btn_conn->isEnabled(); },
                            kHangBoundMs));
        EXPECT_EQ(boxes.lastText(), QStringLiteral("Unable to query the server line information, "
                                                   "please try connecting again or try again later."));
        break;
    case ReplyLeft::Intact:
        ASSERT_TRUE(waitFor([] { return Session().LinkUp; }, kHangBoundMs))
            << w.statuslabel->text().toStdString();
        EXPECT_FALSE(Session().UseAccountCredentials);
        press(w.btn_disconn);
        ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }));
        break;
    }
    EXPECT_LT(clock.elapsed(), kHangBoundMs);
    EXPECT_FALSE(Session().LinkUp);
    EXPECT_TRUE(addedRoutes().isEmpty()) << addedRoutes().join(u'\n').toStdString();
    if (GetParam().left != ReplyLeft::Intact) {
        EXPECT_TRUE(backend.lineReport()->logins.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileCredentials, ::testing::ValuesIn(kHostileModes),
                         HostileModeName);

} // namespace
} // namespace voltari::test
