// Runner for window tests that need a real X server: a private Xvfb, and a QApplication
// on the xcb platform connected to it.
#include "support/xvfbserver.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    voltari::test::XvfbServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    // No desktop session bus (no status-notifier tray, no notification service): only what
    // the test sets up. An address that leads nowhere, so that D-Bus does not try to start
    // a bus of its own for the X display.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/voltari-test-bus");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
