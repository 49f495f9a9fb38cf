/*
 * Registers global hotkeys as passive key grabs on the root window, over an xcb connection that
 * Impl opens on first use. registerHotkey turns a virtual-key code into a keysym and then a
 * keycode, grabs it under every lock-modifier combination, and records the id in grabs only if
 * each grab succeeded. A socket notifier calls drain, which reads key events, drops auto-repeats
 * and calls the handler with each id bound to the pressed key. Blocking replies can leave events
 * in xcb's queue, so each method that waits queues a later drain. Several ids may share one
 * keycode, and the key is released only when the last of them is unregistered.
 */
#include "platform/linux/x11globalhotkey.h"

#include <QPointer>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace voltari {
namespace {

constexpr unsigned kKeysymF1 = 0xffbe;
constexpr unsigned kKeysymHome = 0xff50;
constexpr unsigned kKeysymEnd = 0xff57;
constexpr unsigned kKeysymNumLock = 0xff7f;
constexpr unsigned kKeysymScrollLock = 0xff14;

// xcb replies and errors are malloc'd, so they are owned by a unique_ptr that frees them with
// std::free.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

} // namespace

unsigned X11KeysymForVirtualKey(int virtualKey)
{
    // 24 consecutive codes map onto consecutive keysyms; for example, 0x72 gives kKeysymF1 + 2.
    if (virtualKey >= 0x70 && virtualKey <= 0x87) // VK_F1 .. VK_F24
        return kKeysymF1 + unsigned(virtualKey - 0x70);
    if (virtualKey == 0x24)
        return kKeysymHome;
    if (virtualKey == 0x23)
        return kKeysymEnd;
    return 0;
}

struct X11GlobalHotkey::Impl {
    QByteArray display;
    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    // Several ids may hold the same keycode; the server grab is shared among them.
    std::map<int, xcb_keycode_t> grabs; // hotkey id -> grabbed key
    std::function<void(int)> handler;
    // A key held down repeats: as presses alone, or as a release and a press with the same
    // time. Only the first press of a hold counts.
    std::set<xcb_keycode_t> down;
    // Time of the latest release of each keycode, used to spot a repeat's release-press pair.
    std::map<xcb_keycode_t, xcb_timestamp_t> lastRelease;

    bool isFirstPress(xcb_keycode_t keycode, xcb_timestamp_t time)
    {
        // Either a press while the key is still in down, or a press stamped with the same time as
        // that key's last release, is a repeat; the key is marked down either way.
        const bool repeated =
            down.count(keycode) > 0 || (lastRelease.count(keycode) && lastRelease[keycode] == time);
        down.insert(keycode);
        return !repeated;
    }

    ~Impl()
    {
        // Each recorded grab is released, and the notifier goes before the disconnect so it never
        // watches a closed descriptor.
        for (const auto &[id, keycode] : grabs)
            ungrab(keycode);
        notifier.reset();
        if (conn) {
            xcb_flush(conn);
            xcb_disconnect(conn);
        }
    }

    // The connection, opened on first use; null where there is no X server to reach.
    xcb_connection_t *connection()
    {
        // A broken connection is dropped with its notifier; the grabs are forgotten because the
        // server ended them with the connection, and a new connection is tried below.
        if (conn && xcb_connection_has_error(conn)) {
            notifier.reset();
            xcb_disconnect(conn);
            conn = nullptr;
            grabs.clear();
        }
        // With an empty display this stays null on every call, so nothing can register.
        if (conn || display.isEmpty())
            return conn;
        int screenNumber = 0;
        xcb_connection_t *c = xcb_connect(display.constData(), &screenNumber);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // Walks to the screen named in the display string: for ":0.1", screenNumber is 1 and the
        // second root is used.
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(c);
            return nullptr;
        }
        conn = c;
        root = it.data->root;
        notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        // With the notifier as the context object, resetting the notifier also drops this
        // connection.
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this] { drain(); });
        return conn;
    }

    // Events read while waiting for a reply sit in xcb's queue, where the socket notifier
    // does not see them: look at the queue once the current handler has returned.
    void drainLater()
    {
        // Queued on the notifier, the call is dropped if the notifier is destroyed before it runs.
        if (notifier)
            QMetaObject::invokeMethod(
                notifier.get(), [this] { drain(); }, Qt::QueuedConnection);
    }

    void drain()
    {
        if (!conn)
            return;
        std::vector<int> pressed;
        while (xcb_generic_event_t *event = xcb_poll_for_event(conn)) {
            // The top bit marks events sent by another client; clearing it lets those match too.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
                // A release clears the down mark and stamps the time, so a press with the same
                // stamp is seen as a repeat.
                if (type == XCB_KEY_RELEASE) {
                    down.erase(key->detail);
                    lastRelease[key->detail] = key->time;
                } else if (isFirstPress(key->detail, key->time)) {
                    for (const auto &[id, keycode] : grabs) {
                        if (keycode == key->detail)
                            pressed.push_back(id);
                    }
                }
            }
            std::free(event);
        }
        // After a connection error the notifier stops, and the next connection() call reconnects.
        if (xcb_connection_has_error(conn))
            notifier.reset();
        // The handler may run a nested event loop, and unregister: it runs after the read.
        for (const int id : pressed) {
            if (handler)
                handler(id);
        }
    }

    xcb_keycode_t keycodeFor(unsigned keysym, const xcb_get_keyboard_mapping_reply_t *map,
                             xcb_keycode_t first) const
    {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        // Keysyms come in rows of perCode per keycode, starting at first: with perCode 4 and first
        // 8, a match at index 10 gives keycode 8 + 10 / 4 = 10; 0 means not found.
        const int perCode = map->keysyms_per_keycode;
        const int count = xcb_get_keyboard_mapping_keysyms_length(map);
        for (int i = 0; perCode > 0 && i < count; ++i) {
            if (syms[i] == keysym)
                return xcb_keycode_t(first + i / perCode);
        }
        return 0;
    }

    // The key and the lock modifiers as this server's keyboard has them.
    struct Keyboard {
        xcb_keycode_t keycode = 0;
        std::vector<uint16_t> lockMasks; // every combination, the empty one first
    };

    Keyboard keyboard(unsigned keysym)
    {
        Keyboard result;
        const xcb_setup_t *setup = xcb_get_setup(conn);
        const xcb_keycode_t first = setup->min_keycode;
        const auto map = reply(xcb_get_keyboard_mapping_reply(
            conn, xcb_get_keyboard_mapping(conn, first, uint8_t(setup->max_keycode - first + 1)),
            nullptr));
        const auto mods =
            reply(xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr));
        // Without a mapping the keycode stays 0, which registerHotkey reports as UnknownKey.
        if (!map)
            return result;
        result.keycode = keycodeFor(keysym, map.get(), first);

        // Caps Lock's mask is always included; Num Lock and Scroll Lock count only when the
        // modifier mapping puts their keycode in one of the 8 modifier rows.
        std::vector<uint16_t> locks{XCB_MOD_MASK_LOCK};
        if (mods) {
            const xcb_keycode_t numLock = keycodeFor(kKeysymNumLock, map.get(), first);
            const xcb_keycode_t scrollLock = keycodeFor(kKeysymScrollLock, map.get(), first);
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mods.get());
            const int perMod = mods->keycodes_per_modifier;
            for (int mod = 0; mod < 8; ++mod) {
                for (int k = 0; k < perMod; ++k) {
                    const xcb_keycode_t code = codes[mod * perMod + k];
                    // Zero slots in a row are unused, so they are skipped even when a lock keysym
                    // has no keycode.
                    if (code != 0 && (code == numLock || code == scrollLock))
                        locks.push_back(uint16_t(1u << mod));
                }
            }
        }
        // Builds every OR of the lock masks: with Lock and one other mask m the list becomes 0,
        // Lock, m, Lock|m; a mask seen already is not added twice.
        result.lockMasks.push_back(0);
        for (const uint16_t lock : locks) {
            const size_t existing = result.lockMasks.size();
            for (size_t i = 0; i < existing; ++i) {
                const uint16_t combined = result.lockMasks[i] | lock;
                if (std::find(result.lockMasks.begin(), result.lockMasks.end(), combined) ==
                    result.lockMasks.end())
                    result.lockMasks.push_back(combined);
            }
        }
        return result;
    }

    void ungrab(xcb_keycode_t keycode)
    {
        // The ANY mask releases this client's grabs of the key under every modifier combination at
        // once.
        if (conn)
            xcb_ungrab_key(conn, keycode, root, XCB_MOD_MASK_ANY);
    }
};

X11GlobalHotkey::X11GlobalHotkey(QByteArray display) : d(std::make_unique<Impl>())
{
    d->display = std::move(display);
}

X11GlobalHotkey::~X11GlobalHotkey() = default;

int X11GlobalHotkey::addAtom(const QString &name)
{
    xcb_connection_t *c = d->connection();
    if (!c)
        return 0;
    // Atom names are sent as Latin-1 bytes.
    const QByteArray latin = name.toLatin1();
    const auto atom = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(latin.size()), latin.constData()), nullptr));
    // The blocking reply may have queued key events, so a drain is scheduled.
    d->drainLater();
    // The atom number serves as the id; 0 means no connection or no reply.
    return atom ? int(atom->atom) : 0;
}

void X11GlobalHotkey::deleteAtom(int)
{
    // X11 atoms live as long as the server; there is nothing to give back.
}

HotkeyResult X11GlobalHotkey::registerHotkey(int id, int virtualKey)
{
    xcb_connection_t *c = d->connection();
    if (!c)
        return HotkeyResult::Unavailable;
    const unsigned keysym = X11KeysymForVirtualKey(virtualKey);
    if (keysym == 0)
        return HotkeyResult::UnknownKey;
    // The keyboard lookup waits on two server replies, hence the drain queued next.
    const Impl::Keyboard keys = d->keyboard(keysym);
    d->drainLater();
    if (keys.keycode == 0)
        return HotkeyResult::UnknownKey;
    // Registering an id again with the same key changes nothing; with a different key, the old one
    // is released first.
    if (const auto held = d->grabs.find(id); held != d->grabs.end()) {
        if (held->second == keys.keycode)
            return HotkeyResult::Registered;
        unregisterHotkey(id);
    }

    std::vector<xcb_void_cookie_t> cookies;
    // Checked grabs report errors through their cookies; all requests go out before the first
    // check waits.
    for (const uint16_t mask : keys.lockMasks)
        cookies.push_back(xcb_grab_key_checked(c, 0, d->root, mask, keys.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    HotkeyResult result = HotkeyResult::Registered;
    for (const xcb_void_cookie_t cookie : cookies) {
        // Each cookie is checked; when several fail, the last error decides the result.
        if (const auto error = reply(xcb_request_check(c, cookie))) {
            // BadAccess: another client grabbed the key (in one of the combinations) first.
            result = error->error_code == XCB_ACCESS ? HotkeyResult::KeyTaken
                                                     : HotkeyResult::Unavailable;
        }
    }
    if (result != HotkeyResult::Registered) {
        // Only our own grabs go; another client's stay.
        d->ungrab(keys.keycode);
        // Nothing waits for a reply here, so the ungrab is flushed explicitly.
        xcb_flush(c);
        return result;
    }
    // The id is recorded only when every combination was grabbed.
    d->grabs[id] = keys.keycode;
    return result;
}

void X11GlobalHotkey::unregisterHotkey(int id)
{
    const auto held = d->grabs.find(id);
    if (held == d->grabs.end())
        return;
    const xcb_keycode_t keycode = held->second;
    d->grabs.erase(held);
    // The server grab stays while any other id is bound to the same keycode.
    for (const auto &[other, code] : d->grabs) {
        if (code == keycode)
            return; // another id still wants the key
    }
    if (xcb_connection_t *c = d->connection()) {
        d->ungrab(keycode);
        // The release reaches the server before anyone else tries to grab the key.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // The focus round trip may have read key events into the queue.
        d->drainLater();
    }
}

void X11GlobalHotkey::setPressedHandler(std::function<void(int id)> handler)
{
    // The handler runs from drain on the event loop that reads the connection, after the read loop
    // has finished.
    d->handler = std::move(handler);
}

} // namespace voltari
