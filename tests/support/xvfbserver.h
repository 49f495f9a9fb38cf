#pragma once

// A private X server (Xvfb) on a display number it picks itself, for tests that need what
// only a real X server shows: window titles as properties, a system tray, mapping.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace voltari::test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // Starts Xvfb and waits (10 s at most) until it accepts clients.
    bool start(QString *error);
    // ":N"
    QByteArray display() const { return m_display; }

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};

} // namespace voltari::test
