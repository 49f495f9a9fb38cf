#pragma once

// The tray icon: hint, pop-up menu, restore on left click, and balloon notices. The last
// balloon is kept so that it can be read back.
//
// Not every desktop has a system tray. Without one, balloons go to the desktop's
// notification service, or to the status line when there is none, and "minimise to the
// tray" minimises the window instead of hiding it, so that the user can always get the
// window back.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace voltari {

class TRzTrayIcon : public QObject {
    Q_OBJECT

public:
    // window: the application window that a left click restores.
    explicit TRzTrayIcon(QWidget *window);
    ~TRzTrayIcon() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setHint(const QString &hint);
    QString hint() const;
    void setPopupMenu(QMenu *menu);
    // Where balloons go when neither a tray nor a notification service takes them.
    void setStatusLine(QLabel *label);

    // Whether the icon sits in a system tray where the user can click it.
    bool isInTray() const;

    struct Balloon {
        QString title;
        QString text;
        int timeoutMs = 0;
        QDateTime shownAt;
    };
    // Information icon.
    void showBalloon(const QString &title, const QString &text, int timeoutMs);
    const std::optional<Balloon> &lastBalloon() const { return m_lastBalloon; }

    // Minimises the application to the tray: hides the window when the icon is in a tray
    // (restoreApp brings it back), minimises it otherwise.
    void minimizeToTray();
    // Brings the application window back from the tray or the task bar.
    void restoreApp();

private:
    void showOnStatusLine(const QString &text, int timeoutMs);

    QWidget *m_window;
    QSystemTrayIcon *m_icon;
    QPointer<QLabel> m_statusLine;
    bool m_enabled = false;
    std::optional<Balloon> m_lastBalloon;
};

} // namespace voltari
