#pragma once

// A notice through the desktop's notification service (org.freedesktop.Notifications on
// the session bus), for desktops without a system tray to show balloons in.

#include <QString>

#include <functional>

class QObject;

namespace voltari {

// Sends the notice without waiting. notDelivered runs later, in context's thread, when no
// service took it (no session bus, no notification service, an error reply); it does not
// run when context is gone by then.
void SendDesktopNotice(const QString &title, const QString &text, int timeoutMs, QObject *context,
                       std::function<void()> notDelivered);

} // namespace voltari
