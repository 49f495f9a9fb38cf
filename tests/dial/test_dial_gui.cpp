// Dialling from the main window against the reference back end's line servers, each test in
// a network namespace of its own.
#include "dial/dialguitest.h"
#include "dial/rascomponents.h"
#include "lines/linetreemodel.h"
#include "shell/delay.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "shell/trayicon.h"
#include "platform/linux/jsonregistrystore.h"
#include "support/messageboxdriver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

namespace voltari::test {
namespace {

// Address of the line server behind Own-1; the tests fault it and read its logins and live
// connections by this address.
constexpr const char *kOwnServer = "127.0.1.1";

// The route global mode keeps outside the tunnel: the service address via the LAN gateway.
bool hasServiceRoute(const QStringList &routes)
{
    for (const QString &line : routes) {
        if (line.startsWith(QStringLiteral("10.9.8.7 via 192.168.1.1")))
            return true;
    }
    return false;
}

class Dial : public DialGuiTest {};

// A full cycle on the account's own credentials. The link comes up with the connected labels and
// locked controls, the line server sees demo, the phonebook entry is gone and the service route is
// added. Disconnecting undoes all of it.
TEST_F(Dial, ConnectsWithTheAccountsOwnCredentialsAndDisconnects)
{
    Tfrmmain &w = login();
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    // On failure the status label's text is printed, since it holds the dial error.
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; })) << w.statuslabel->text().toStdString();

    EXPECT_EQ(w.statuslabel->text(), QStringLiteral("Connected"));
    EXPECT_EQ(w.statusPanel[0]->text(), QStringLiteral("Connected"));
    EXPECT_EQ(w.linelabel->text(), QStringLiteral("Line:Own-1"));
    EXPECT_FALSE(w.btn_conn->isEnabled());
    EXPECT_FALSE(w.btn_speed->isEnabled());
    EXPECT_FALSE(w.vt1->isEnabled());
    EXPECT_TRUE(w.btn_disconn->isEnabled());
    EXPECT_TRUE(Session().UseAccountCredentials);
    // With account credentials the status report timer stays off while the redial watch runs;
    // DialCredentials checks the issued case.
    EXPECT_FALSE(w.statuscheck->isActive());
    EXPECT_TRUE(w.autodialstatus->isActive());
    EXPECT_EQ(lastLineUser(QString::fromLatin1(kOwnServer)), QStringLiteral("demo"));
    // The entry with its credentials is gone once the link is up.
    EXPECT_EQ(Session().RasCon->ValidateName(Session().PhonebookEntryName), 0);
    EXPECT_TRUE(hasServiceRoute(addedRoutes())) << addedRoutes().join(u'\n').toStdString();

    // The traffic line counts what the line server trickles.
    ASSERT_TRUE(waitFor([&] { return w.datalabel->text().startsWith(QStringLiteral("Data:")); }));
    EXPECT_EQ(w.statusPanel[1]->text(), w.datalabel->text());
    // The connect balloon, once.
    ASSERT_TRUE(waitFor([&] { return !w.Timer2->isActive(); }));
    // Timer2 stopping marks the connect balloon as shown. Its time is kept to prove at the end
    // that disconnecting shows no further balloon.
    ASSERT_TRUE(w.RzTrayIcon1->lastBalloon().has_value());
    EXPECT_TRUE(w.RzTrayIcon1->lastBalloon()->text.startsWith(QStringLiteral("UserName:demo\n")));
    const QDateTime balloonAt = w.RzTrayIcon1->lastBalloon()->shownAt;

    press(w.btn_disconn);
    ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }));
    EXPECT_FALSE(Session().LinkUp);
    EXPECT_FALSE(Session().RoutesApplied);
    EXPECT_EQ(w.statuslabel->text(), QStringLiteral("Disconected"));
    EXPECT_EQ(w.statusPanel[0]->text(), QStringLiteral("Disconnected"));
    EXPECT_FALSE(w.btn_disconn->isEnabled());
    EXPECT_TRUE(w.vt1->isEnabled());
    EXPECT_FALSE(hasServiceRoute(addedRoutes()));
    // The server side closes only after the client hangs up, so the count is polled rather than
    // read once.
    EXPECT_TRUE(waitFor([&] { return backend.liveLineConnections(QString::fromLatin1(kOwnServer)) == 0; }));
    EXPECT_EQ(w.RzTrayIcon1->lastBalloon()->shownAt, balloonAt);
}

// FormClose hangs up at once: the route and ConnHandle are checked right after it returns, and
// only the line server's close is waited for.
TEST_F(Dial, LeavingTheClientHangsUpAndRemovesTheRoutes)
{
    Tfrmmain &w = login();
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    ASSERT_TRUE(hasServiceRoute(addedRoutes()));
    w.FormClose();
    EXPECT_FALSE(hasServiceRoute(addedRoutes()));
    EXPECT_EQ(Session().ConnHandle, 0u);
    EXPECT_TRUE(waitFor([&] { return backend.liveLineConnections(QString::fromLatin1(kOwnServer)) == 0; }));
}

// One row per line kind: the line, its server's address, the user name that server must see, and
// whether the account's own credentials were used.
struct CredentialCase {
    const char *line;
    const char *server;
    const char16_t *userAtServer;
    bool accountCredentials;
};

class DialCredentials : public DialGuiTest,
                        public ::testing::WithParamInterface<CredentialCase> {};

TEST_P(DialCredentials, TheLineServerSeesTheExpectedUser)
{
    const CredentialCase &c = GetParam();
    Tfrmmain &w = login();
    chooseLine(QString::fromLatin1(c.line));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; })) << w.statuslabel->text().toStdString();
    EXPECT_EQ(lastLineUser(QString::fromLatin1(c.server)), QString::fromUtf16(c.userAtServer));
    EXPECT_EQ(Session().UseAccountCredentials, c.accountCredentials);
    // Issued credentials are reported to the service while the link is up.
    EXPECT_EQ(w.statuscheck->isActive(), !c.accountCredentials);
    EXPECT_EQ(w.datecheck->isActive(), !c.accountCredentials);
}

// Four line kinds, each on a server of its own. Only Issued-2 dials with issued credentials; the
// others use the demo account in some form.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DialCredentials,
    ::testing::Values(CredentialCase{"Composite-5", "127.0.1.2", u"iwybafqrx85\\demo", true},
                      CredentialCase{"Issued-2", "127.0.1.3", u"u-issued-3", false},
                      CredentialCase{"Composite-8", "127.0.1.4", u"vx8-demo", true},
                      CredentialCase{"Token-0", "127.0.1.5", u"demo", true}));

struct ErrorCase {
    const char *line;
    const char *fault; // line fault on the line's server, or "" for none
    const char16_t *status;
};

class DialErrors : public DialGuiTest, public ::testing::WithParamInterface<ErrorCase> {};

// A failed dial must leave everything idle: the status shows the reason, and there are no routes,
// no running dial timers, no connection handle and no phonebook entry left.
TEST_P(DialErrors, ShowTheReasonAndReturnToIdle)
{
    const ErrorCase &c = GetParam();
    Tfrmmain &w = login();
    // An empty fault string leaves the line servers as they are; otherwise the fault goes on every
    // line server.
    if (*c.fault) {
        ASSERT_TRUE(backend.setLineFault(QStringLiteral("*"), QString::fromLatin1(c.fault)));
    }
    chooseLine(QString::fromLatin1(c.line));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }))
        << w.statuslabel->text().toStdString();
    EXPECT_EQ(w.statuslabel->text(), QString::fromUtf16(c.status));
    EXPECT_FALSE(Session().LinkUp);
    EXPECT_FALSE(Session().RoutesApplied);
    EXPECT_TRUE(addedRoutes().isEmpty()) << addedRoutes().join(u'\n').toStdString();
    EXPECT_FALSE(w.btn_disconn->isEnabled());
    EXPECT_TRUE(w.vt1->isEnabled());
    EXPECT_FALSE(w.dialupstatus->isActive());
    EXPECT_FALSE(w.dialupcheck->isActive());
    EXPECT_EQ(Session().ConnHandle, 0u);
    EXPECT_EQ(Session().RasCon->ValidateName(Session().PhonebookEntryName), 0);
}

// A refused login shows error 691; a server that closes the link shows error 619.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialErrors,
    ::testing::Values(
        ErrorCase{"Own-1", "refuse", u"Error:691 Username or password cannot be verified"},
        ErrorCase{"Own-1", "close", u"Error:619 May your network to limit or the line fault"}));

// A line server that never answers. The dial deadline watch must start, then end the dial with the
// retry message, stop itself and leave no routes or server connection.
TEST_F(Dial, ASilentLineEndsAtTheDeadline)
{
    Tfrmmain &w = login();
    ASSERT_TRUE(backend.setLineFault(QString::fromLatin1(kOwnServer), QStringLiteral("silent")));
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([&] { return w.dialupcheck->isActive(); }));
    ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }));
    EXPECT_EQ(w.statuslabel->text(),
              QStringLiteral("Unable to connect, please replace the other line retry"));
    EXPECT_FALSE(w.dialupcheck->isActive());
    EXPECT_TRUE(addedRoutes().isEmpty());
    EXPECT_TRUE(waitFor([&] { return backend.liveLineConnections(QString::fromLatin1(kOwnServer)) == 0; }));
}

// Redial setting "2" with a 45 s interval. The line drops after the link is up, and the watch's
// tick shows a disconnect balloon, counts one redial and dials again. The new link uses a new
// phonebook entry, and the watch runs at 45 × 1000 = 45000 ms before ScaledMs.
TEST_F(Dial, ADropIsSeenByTheRedialWatchAndRedialled)
{
    Tfrmmain &w = login();
    Session().RedialSetting = QStringLiteral("2");
    Session().RedialInterval = QStringLiteral("45");
    ASSERT_TRUE(backend.setLineFault(QString::fromLatin1(kOwnServer), QStringLiteral("drop"), 0, 300));
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    const QString firstEntry = Session().PhonebookEntryName;
    // The watch's first tick finds the drop and dials again.
    ASSERT_TRUE(waitFor([&] { return w.RedialCount == 1; }, 10000));
    ASSERT_TRUE(w.RzTrayIcon1->lastBalloon().has_value());
    EXPECT_EQ(w.RzTrayIcon1->lastBalloon()->text, QStringLiteral("vpn is disconnected"));
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    EXPECT_NE(Session().PhonebookEntryName, firstEntry);
    EXPECT_EQ(w.autodialstatus->interval(), ScaledMs(45000));
    EXPECT_TRUE(hasServiceRoute(addedRoutes()));
}

// Redial setting "1": the same drop leaves the link down with the Disconnected status, no redial
// counted and the service route removed.
TEST_F(Dial, ADropWithRedialOffLeavesTheLinkDown)
{
    Tfrmmain &w = login();
    Session().RedialSetting = QStringLiteral("1");
    ASSERT_TRUE(backend.setLineFault(QString::fromLatin1(kOwnServer), QStringLiteral("drop"), 0, 300));
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    ASSERT_TRUE(waitFor([] { return !Session().LinkUp; }, 10000));
    EXPECT_EQ(w.statuslabel->text(), QStringLiteral("Disconnected"));
    EXPECT_EQ(w.RedialCount, 0);
    EXPECT_TRUE(w.btn_conn->isEnabled());
    EXPECT_FALSE(hasServiceRoute(addedRoutes()));
}

// Line change setting "2" with the Own-1 server refusing. The failed dial moves the selection one
// row down and dials that line, which comes up within 10 s, and the line change timer runs at
// 40000 ms before ScaledMs.
TEST_F(Dial, AFailedDialRotatesToTheNextLineWhenTheChangeIsArmed)
{
    Tfrmmain &w = login();
    Session().AutoChangeIpSetting = QStringLiteral("2");
    Session().AutoChangeIpInterval = QStringLiteral("30");
    ASSERT_TRUE(backend.setLineFault(QString::fromLatin1(kOwnServer), QStringLiteral("refuse")));
    chooseLine(QStringLiteral("Own-1"));
    const int firstRow = w.vt1->currentIndex().row();
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }, 10000)) << w.statuslabel->text().toStdString();
    EXPECT_EQ(w.vt1->currentIndex().row(), firstRow + 1);
    EXPECT_EQ(w.IPAddrTxt->currentText(), w.vt1Model->row(firstRow + 1).name);
    EXPECT_TRUE(w.autochangeline->isActive());
    EXPECT_EQ(w.autochangeline->interval(), ScaledMs(40000));
}

// Two credential request failures, each with its own box driver. Refused-2 leads to an error box,
// and an empty ipcheck reply on both ports leads to the poor-network status without any box.
// Neither dial reaches a line server, so there are no logins and no routes.
TEST_F(Dial, CredentialRequestProblems)
{
    Tfrmmain &w = login();
    {
        MessageBoxDriver boxes;
        chooseLine(QStringLiteral("Refused-2"));
        press(w.btn_conn);
        ASSERT_TRUE(waitFor([&] { return !boxes.seen().empty() && w.btn_conn->isEnabled(); }));
        EXPECT_EQ(boxes.lastText(), QStringLiteral("Unable to query the server line information, "
                                                   "please try connecting again or try again later."));
    }
    {
        MessageBoxDriver boxes;
        ASSERT_TRUE(backend.setFault(QStringLiteral("both"),
                                     QStringLiteral("/sysadmin/useradmin/ipcheckqx25.php"),
                                     QStringLiteral("empty")));
        chooseLine(QStringLiteral("Issued-2"));
        press(w.btn_conn);
        ASSERT_TRUE(waitFor([&] {
            return w.statuslabel->text().startsWith(QStringLiteral("network quality is poor"));
        }));
        EXPECT_TRUE(w.btn_conn->isEnabled());
        EXPECT_TRUE(boxes.seen().empty());
    }
    EXPECT_TRUE(addedRoutes().isEmpty());
    EXPECT_TRUE(backend.lineReport()->logins.isEmpty());
}

TEST_F(Dial, ABlankLineNameChangesNothing)
{
    // The connect handler is called directly with no line picked, and nothing may start.
    Tfrmmain &w = login();
    w.IPAddrTxt->setCurrentIndex(-1);
    w.btn_connClick();
    EXPECT_TRUE(w.btn_conn->isEnabled());
    EXPECT_FALSE(w.btn_disconn->isEnabled());
    EXPECT_FALSE(w.dialupstatus->isActive());
}

// The first L2TP dial shows one box and writes ProhibitIpSec = 1 under the machine hive of the
// JSON registry; a second dial after disconnecting adds no further box.
TEST_F(Dial, TheFirstL2tpDialSetsTheParameterOnce)
{
    Tfrmmain &w = login();
    MessageBoxDriver boxes;
    w.rb_lp2p->click();
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; })) << w.statuslabel->text().toStdString();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("1、Setting L2TP parameters")));
    const QString key = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\RasMan\\Parameters");
    EXPECT_EQ(registry->readDWord(RegistryHive::LocalMachine, key, QStringLiteral("ProhibitIpSec")),
              1u);

    press(w.btn_disconn);
    ASSERT_TRUE(waitFor([&] { return w.btn_conn->isEnabled(); }));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    EXPECT_EQ(boxes.seen().size(), 1u);
}

// Screenshots of the connected window for people to look at; asserts only that they were
// written.
class DialGallery : public DialGuiTest, public ::testing::WithParamInterface<int> {};

TEST_P(DialGallery, ConnectedWindow)
{
    // The parameter is the language box index and picks the file name. The old file is removed
    // first, so a failed save can't be hidden by a file from an earlier run.
    const char *const names[] = {"connected-simplified.png", "connected-english.png",
                                 "connected-traditional.png"};
    Tfrmmain &w = login(GetParam());
    chooseLine(QStringLiteral("Own-1"));
    press(w.btn_conn);
    ASSERT_TRUE(waitFor([] { return Session().LinkUp; }));
    // Waits for the traffic line so the picture shows it filled in.
    ASSERT_TRUE(waitFor([&] { return !w.datalabel->text().isEmpty(); }));
    const QString folder = QStringLiteral(VOLTARI_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QString::fromLatin1(names[GetParam()]));
    QFile::remove(path);
    ASSERT_TRUE(w.grab().save(path)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, DialGallery, ::testing::Values(0, 1, 2));

TEST_F(Dial, TheProtocolButtonsNameTheProtocol)
{
    // The label follows each protocol button at once, with no wait.
    Tfrmmain &w = login();
    w.rb_lp2p->click();
    EXPECT_EQ(w.protocollabel->text(), QStringLiteral("Protocol: L2TP"));
    w.rb_pptp->click();
    EXPECT_EQ(w.protocollabel->text(), QStringLiteral("Protocol: PPTP"));
}

} // namespace
} // namespace voltari::test
