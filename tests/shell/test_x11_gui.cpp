// The windows on a real X server: the titles the server holds, and the tray with and
// without a system tray on the desktop.
#include "service/Unit6.h"
#include "service/pas_frmlogin.h"
#include "shell/language.h"
#include "shell/mainwindowtest.h"
#include "shell/trayicon.h"
#include "textweb/codecs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

// Titles in failure messages as text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace voltari {
namespace {

// Qt's own XCB connection, taken through its native interface; null when the application does not
// run on the xcb platform.
xcb_connection_t *qtConnection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Interns the atom by name, creating it if missing (only_if_exists is 0); returns XCB_ATOM_NONE
// when no reply comes. The reply is malloc'd by XCB, so the unique_ptr frees it with std::free.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The title the X server holds for the window, as window managers show it (_NET_WM_NAME).
// Read over the client's own connection, so every earlier change has reached the server.
QString serverTitle(QWidget *window)
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return u"(no X connection)"_s;
    // The length argument counts 4-byte units, so up to 16 KiB of title is read; a window without
    // the property yields an empty string, and only a failed request yields "(no title)".
    const auto cookie = xcb_get_property(c, 0, xcb_window_t(window->winId()),
                                         atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply)
        return u"(no title)"_s;
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// Any map state other than unmapped counts, so a mapped window under an unmapped parent also
// counts as mapped.
bool mappedOnServer(QWidget *window)
{
    xcb_connection_t *c = qtConnection();
    const auto cookie = xcb_get_window_attributes(c, xcb_window_t(window->winId()));
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(c, cookie, nullptr), &std::free);
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

// A system tray as a desktop provides one: the owner of the tray selection of screen 0.
// It takes no icons in; its presence is what the client looks for.
class FakeSystemTray {
public:
    // Opens a separate connection, so the tray owner is a different X client from the one Qt uses,
    // as a desktop's tray would be.
    FakeSystemTray()
    {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        // A 1x1 input-only window, never mapped, serves only as the selection owner.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // For screen 0 the selection is named "_NET_SYSTEM_TRAY_S0".
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
        const xcb_atom_t selection = atom(m_c, name.constData());
        xcb_set_selection_owner(m_c, m_window, selection, XCB_CURRENT_TIME);
        // The MANAGER client message on the root window announces the new owner; data32 holds the
        // timestamp, the selection atom and the owner window in that order.
        xcb_client_message_event_t announce = {};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = screen->root;
        announce.type = atom(m_c, "MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection;
        announce.data.data32[2] = m_window;
        xcb_send_event(m_c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&announce));
        // A round trip: waiting for this reply makes the server handle every earlier request, so
        // the selection is owned before the constructor returns. The reply itself is freed at
        // once.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }
    ~FakeSystemTray()
    {
        // Destroying the owner window gives up the selection, so later tests see no tray.
        xcb_destroy_window(m_c, m_window);
        xcb_disconnect(m_c);
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window = 0;
};

class OnTheXServer : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // These tests read X properties directly and only make sense on the xcb platform.
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
        SetAppTitle(u"Voltari网络加速器 v2.5"_s);
        // A small line catalogue with one area and two lines, so the main window has lines to
        // show.
        loadCatalogue(u"[East]\nAb1=s1,76%,1,2\nCd1=s2,44%,0,3\n"_s);
    }

    // Runs the command, reads the server's title of the message box it opens, closes it.
    QString messageBoxTitle(const std::function<void()> &command)
    {
        // Stays "(no box)" if no visible message box appears while the command runs.
        QString title = u"(no box)"_s;
        QTimer poll;
        poll.setInterval(10);
        // The timer fires only while an event loop runs, which here is the box's own modal loop
        // inside command(); the title is read from the server before done() closes the box and
        // lets command() return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    title = serverTitle(box);
                    box->done(QMessageBox::Ok);
                }
            }
        });
        poll.start();
        command();
        return title;
    }
};

TEST_F(OnTheXServer, WindowTitlesAreExactlyTheCaptions)
{
    Tfrmmain &main = openMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    Tfrmlogin login;
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));

    struct Case {
        int languageIndex;
        QString title;
        QString update;
        QString about;
    };
    // languageIndex is the position in the login window's language list: index 0 expects the
    // simplified titles, 1 the English ones, 2 their ToTraditional forms.
    const Case cases[] = {
        {0, u"Voltari网络加速器 v2.5"_s, u"软件更新"_s, u"关于"_s},
        {1, u"QX Network Client v2.5"_s, u"Update"_s, u"About"_s},
        {2, ToTraditional(u"Voltari网络加速器 v2.5"_s), ToTraditional(u"软件更新"_s),
         ToTraditional(u"关于"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.languageIndex);
        login.lang->setCurrentIndex(c.languageIndex);
        // langChange is called directly after the index is set, and both open windows must carry
        // the new title afterwards.
        login.langChange();
        EXPECT_EQ(serverTitle(&main), c.title);
        EXPECT_EQ(serverTitle(&login), c.title);

        // A new update window each round, created after the language change, so its title shows
        // the current language.
        TForm6 update;
        update.show();
        EXPECT_EQ(serverTitle(&update), c.update);

        // The About box caption must match the AboutBox caption for the same language.
        EXPECT_EQ(messageBoxTitle([&] { main.N1Click(); }), c.about);
        // A box captioned with the application title carries nothing more either.
        EXPECT_EQ(messageBoxTitle([&] { main.Button1Click(); }), c.title);
    }
}

TEST_F(OnTheXServer, WithoutASystemTrayTheWindowIsMinimisedNotHidden)
{
    // No tray owner exists here; the fake tray of the next test lives only within that test.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    Tfrmmain &main = openMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.RzTrayIcon1->setEnabled(true);
    EXPECT_FALSE(main.RzTrayIcon1->isInTray());

    // With no tray, hiding would leave no way back, so the window is only minimised and stays
    // mapped on the server.
    main.RzTrayIcon1->minimizeToTray();
    QApplication::processEvents();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isMinimized());
    EXPECT_TRUE(mappedOnServer(&main));

    // Triggering N9 restores the window and marks MainShowPending with "1".
    main.N9->trigger();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_EQ(Session().MainShowPending, u"1"_s);
}

TEST_F(OnTheXServer, WithASystemTrayTheWindowHidesAndComesBackWithoutANewFirstShow)
{
    FakeSystemTray tray;
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    Tfrmmain &main = openMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.RzTrayIcon1->setEnabled(true);
    ASSERT_TRUE(main.RzTrayIcon1->isInTray());

    main.RzTrayIcon1->minimizeToTray();
    EXPECT_FALSE(main.isVisible());
    // Hiding reaches the server asynchronously, so the test waits up to five seconds for the
    // unmap.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mappedOnServer(&main); }, 5000));

    // The first-show work must not run again: it would reload the line view.
    main.linelabel->setText(u"kept"_s);
    main.N9->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_TRUE(mappedOnServer(&main));
    EXPECT_EQ(Session().MainShowPending, u"1"_s);
    // The first-show timer is not restarted on the way back.
    EXPECT_FALSE(main.mainshow->isActive());
    // The pause lets any queued first-show work run, which would overwrite the linelabel text.
    QTest::qWait(50);
    EXPECT_EQ(main.linelabel->text(), u"kept"_s);

    // Balloons go to the tray, not to the status line.
    const QString status = main.statuslabel->text();
    main.RzTrayIcon1->showBalloon(u"过期提醒"_s, u"您的帐户剩余天数为3天，请及时充值"_s, 10000);
    QTest::qWait(50);
    // With a tray present the status line text is left unchanged.
    EXPECT_EQ(main.statuslabel->text(), status);
}

} // namespace
} // namespace voltari
