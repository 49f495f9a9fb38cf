#pragma once

// A scripted session for machines without a person at the screen: fills the real login
// window with a demo account, logs in, saves screenshots of the login and main windows,
// and leaves through the normal exit sequence.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace voltari {

class Tfrmmain;

class DemoScript : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QString user;
        QString password;
        QString screenshotDir;
        int timeoutMs = 90000;
        // Leave the main window open after its screenshot (tests end the client).
        bool holdOpen = false;
    };

    explicit DemoScript(Settings settings);

    // Starts watching for the login window; call before the main window's creation.
    void start(Tfrmmain *main);
    // 0 when both screenshots were saved and the client left normally.
    int exitCode() const { return m_exitCode; }

private:
    enum class Step { WaitLogin, LoginShown, WaitMain, MainShown, Closing };

    void tick();
    void fail(const QString &why);
    bool saveShot(QWidget *window, const QString &name);

    Settings m_settings;
    Tfrmmain *m_main = nullptr;
    QTimer m_poll;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceStep;
    Step m_step = Step::WaitLogin;
    int m_exitCode = 1;
};

} // namespace voltari
