// The line-change hotkey on a private X server: a key pressed there, with and without lit
// lock keys, runs the manual line change; the grab is given back on unregister and exit.
#include "platform/linux/x11globalhotkey.h"
#include "shell/mainwindowtest.h"
#include "support/messageboxdriver.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace voltari::test {
namespace {

// Virtual-key codes as SetHotKeyClick takes them; the table at the end checks how
// X11KeysymForVirtualKey maps them to keysyms.
constexpr int kF6 = 0x75;
constexpr int kF7 = 0x76;

// Runs xdotool against the server named by DISPLAY; returns false when xdotool fails or cannot
// start, since QProcess::execute then returns non-zero.
bool pressKeys(const QStringList &keys)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             QStringList{QStringLiteral("key")} + keys) == 0;
}

// Another X client: its own connection to the test's server.
class OtherClient {
public:
    // A null display name makes xcb read DISPLAY, so this is the same server the window's hotkey
    // uses. Grabs are made on the first screen's root window.
    OtherClient()
    {
        m_conn = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_conn); }

    // Grabs the key with no modifiers; false when another client holds it.
    bool grab(unsigned keysym)
    {
        const xcb_keycode_t code = keycode(keysym);
        if (code == 0)
            return false;
        // xcb_request_check waits for the server's answer to the checked grab. Any error, such as
        // the one returned when another client holds the key, means the grab failed.
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(m_conn,
                              xcb_grab_key_checked(m_conn, 0, m_root, 0, code, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC)),
            &std::free);
        return !error;
    }
    void ungrab(unsigned keysym)
    {
        // Releases the key under every modifier combination; the request is unchecked and
        // buffered, so the flush sends it before the caller goes on.
        xcb_ungrab_key(m_conn, keycode(keysym), m_root, XCB_MOD_MASK_ANY);
        xcb_flush(m_conn);
    }
    // The modifier and lock state of the keyboard.
    uint16_t state()
    {
        // The pointer query's mask carries the modifier and lock bits; a missing reply reads as 0.
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, m_root), nullptr),
            &std::free);
        return reply ? reply->mask : 0;
    }

private:
    xcb_keycode_t keycode(unsigned keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_conn);
        // Fetches the keysyms of every keycode from lowest to highest, keysyms_per_keycode entries
        // per keycode in order.
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(
                m_conn,
                xcb_get_keyboard_mapping(m_conn, setup->min_keycode,
                                         uint8_t(setup->max_keycode - setup->min_keycode + 1)),
                nullptr),
            &std::free);
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(map.get()); ++i) {
            // Dividing the index by keysyms_per_keycode gives the keycode's offset: with 4 per
            // keycode, a match at index 9 is min_keycode plus 2.
            if (syms[i] == keysym)
                return xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
        }
        // 0 is not a valid keycode, so grab treats it as the keysym not being on the keyboard.
        return 0;
    }

    xcb_connection_t *m_conn;
    xcb_window_t m_root;
};

class HotkeyX11 : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Installed into platform() before any window opens, so the window registers through it;
        // LanguageCode 2 makes the compared status texts English.
        hotkey = std::make_shared<X11GlobalHotkey>(qgetenv("DISPLAY"));
        platform().hotkey = hotkey;
        Session().LanguageCode = 2;
    }
    void TearDown() override
    {
        // Closing the window first gives the grab back before the base teardown, and the hotkey
        // object is dropped only after that.
        if (frm)
            frm->FormClose();
        MainWindowTest::TearDown();
        hotkey.reset();
    }

    std::shared_ptr<X11GlobalHotkey> hotkey;
};

// Lock keys pressed before F6 (and again after, to put them back).
class HotkeyLocks : public HotkeyX11, public ::testing::WithParamInterface<QStringList> {};

TEST_P(HotkeyLocks, F6RunsTheManualLineChange)
{
    Tfrmmain &w = openMain();
    Session().HotkeySetting = QStringLiteral("2");
    w.SetHotKeyClick(kF6);
    ASSERT_TRUE(w.hotkeyGranted()) << w.statuslabel->text().toStdString();

    OtherClient other;
    // Waiting for this state to change shows that the lock keys reached the server before F6 is
    // sent.
    const uint16_t unlocked = other.state();
    if (!GetParam().isEmpty()) {
        ASSERT_TRUE(pressKeys(GetParam()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.state() != unlocked; }, 5000));
    }
    ASSERT_TRUE(pressKeys({QStringLiteral("F6")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.onechangetime->isActive(); }, 8000));
    // The change ran: it disconnected (an empty tree has no next line to dial).
    EXPECT_EQ(w.statuslabel->text(), QStringLiteral("Disconected"));
    if (!GetParam().isEmpty()) {
        // Pressing the same locks again turns them off, so the next case starts from the unlocked
        // state.
        ASSERT_TRUE(pressKeys(GetParam()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return other.state() == unlocked; }, 5000));
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, HotkeyLocks,
                         ::testing::Values(QStringList{}, QStringList{QStringLiteral("Num_Lock")},
                                           QStringList{QStringLiteral("Caps_Lock")},
                                           QStringList{QStringLiteral("Num_Lock"),
                                                       QStringLiteral("Caps_Lock")}),
                         [](const ::testing::TestParamInfo<QStringList> &locks) {
                             // The empty list is named NoLock; the others join their key names
                             // without underscores, as in NumLockCapsLock.
                             return locks.param.isEmpty()
                                        ? std::string("NoLock")
                                        : locks.param.join(QString()).remove(u'_').toStdString();
                         });

TEST_F(HotkeyX11, AKeyHeldDownIsOnePress)
{
    Tfrmmain &w = openMain();
    Session().HotkeySetting = QStringLiteral("1");
    int presses = 0;
    QObject::connect(w.onechangeline, &QAction::triggered, &w, [&presses] { ++presses; });
    w.SetHotKeyClick(kF6);
    ASSERT_TRUE(w.hotkeyGranted());
    MessageBoxDriver boxes;
    // Held for a second: the server repeats the key many times meanwhile.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("keydown"), QStringLiteral("F6"),
                                 QStringLiteral("sleep"), QStringLiteral("1"),
                                 QStringLiteral("keyup"), QStringLiteral("F6")}),
              0);
    // Gives the queued key events time to reach the window before the presses are counted.
    QTest::qWait(300);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(boxes.seen().empty());
    // The next press is a press again (the guard now refuses it with its box).
    ASSERT_TRUE(pressKeys({QStringLiteral("F6")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 2; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.seen().size() == 1; }, 5000));
}

TEST_F(HotkeyX11, UnregisterAndExitGiveTheKeyBack)
{
    Tfrmmain &w = openMain();
    w.SetHotKeyClick(kF6);
    ASSERT_TRUE(w.hotkeyGranted());
    OtherClient other;
    const unsigned f6 = X11KeysymForVirtualKey(kF6);
    EXPECT_FALSE(other.grab(f6));

    w.RemoveHotKey();
    EXPECT_TRUE(other.grab(f6));
    // The other client lets go at once, so the next press meets no grab at all.
    other.ungrab(f6);
    // A press now reaches nobody's line change.
    ASSERT_TRUE(pressKeys({QStringLiteral("F6")}));
    QTest::qWait(300);
    // The timer staying idle shows the window no longer reacts to F6.
    EXPECT_FALSE(w.onechangetime->isActive());

    w.SetHotKeyClick(kF6);
    ASSERT_TRUE(w.hotkeyGranted());
    EXPECT_FALSE(other.grab(f6));
    // Closing the window without calling RemoveHotKey also releases the key.
    w.FormClose();
    EXPECT_TRUE(other.grab(f6));
}

TEST_F(HotkeyX11, AKeyHeldByAnotherProgramIsSaidOnceInTheStatusLine)
{
    Tfrmmain &w = openMain();
    OtherClient other;
    // The other client takes F7 first, so the window's registration of F7 must fail.
    ASSERT_TRUE(other.grab(X11KeysymForVirtualKey(kF7)));

    w.SetHotKeyClick(kF7);
    EXPECT_FALSE(w.hotkeyGranted());
    EXPECT_EQ(w.statuslabel->text(), QStringLiteral("The hotkey is used by another program: F7"));
    // The settings window registers again at each opening: no second notice.
    w.statuslabel->setText(QStringLiteral("Connected"));
    w.SetHotKeyClick(kF7);
    EXPECT_EQ(w.statuslabel->text(), QStringLiteral("Connected"));

    // Another key is free and works; the held one still belongs to the other program.
    w.SetHotKeyClick(kF6);
    EXPECT_TRUE(w.hotkeyGranted());
    EXPECT_EQ(w.statuslabel->text(), QStringLiteral("Connected"));
    other.ungrab(X11KeysymForVirtualKey(kF7));
}

TEST_F(HotkeyX11, WithoutAnXServerNothingRegistersAndTheStatusLineSaysSo)
{
    // An empty display name leaves the hotkey without a server; it is installed before the window
    // opens so the window uses it.
    platform().hotkey = std::make_shared<X11GlobalHotkey>(QByteArray());
    Tfrmmain &w = openMain();
    w.SetHotKeyClick(kF6);
    EXPECT_FALSE(w.hotkeyGranted());
    EXPECT_EQ(w.statuslabel->text(),
              QStringLiteral("This desktop does not allow a global hotkey: F6"));
    // Cleared so that any second notice would be visible; the notice appears only once.
    w.statuslabel->clear();
    w.SetHotKeyClick(kF6);
    EXPECT_TRUE(w.statuslabel->text().isEmpty());
}

struct KeysymCase {
    int virtualKey;
    unsigned keysym;
};

class VirtualKeys : public ::testing::TestWithParam<KeysymCase> {};

TEST_P(VirtualKeys, MapToTheirKeysyms)
{
    EXPECT_EQ(X11KeysymForVirtualKey(GetParam().virtualKey), GetParam().keysym);
}

// Virtual keys the mapping does not cover, here 0x41 and 0, give keysym 0.
INSTANTIATE_TEST_SUITE_P(Table, VirtualKeys,
                         ::testing::Values(KeysymCase{0x75, 0xffc3}, KeysymCase{0x79, 0xffc7},
                                           KeysymCase{0x7B, 0xffc9}, KeysymCase{0x24, 0xff50},
                                           KeysymCase{0x23, 0xff57}, KeysymCase{0x41, 0},
                                           KeysymCase{0, 0}));

} // namespace
} // namespace voltari::test
