#pragma once

// The tray icon: hint, pop-up menu, restore on left click, and balloon notices. The last
// balloon is kept so that it can be read back (there may be no tray to show it in).

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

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

    struct Balloon {
        QString title;
        QString text;
        int timeoutMs = 0;
        QDateTime shownAt;
    };
    // Information icon.
    void showBalloon(const QString &title, const QString &text, int timeoutMs);
    const std::optional<Balloon> &lastBalloon() const { return m_lastBalloon; }

    // Brings the application window back from the tray or the task bar.
    void restoreApp();

private:
    QWidget *m_window;
    QSystemTrayIcon *m_icon;
    bool m_enabled = false;
    std::optional<Balloon> m_lastBalloon;
};

} // namespace voltari
