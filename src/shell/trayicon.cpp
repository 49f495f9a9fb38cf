#include "shell/trayicon.h"

#include "shell/appicon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace voltari {

TRzTrayIcon::TRzTrayIcon(QWidget *window)
    : QObject(window), m_window(window), m_icon(new QSystemTrayIcon(AppIcon(), this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    restoreApp();
            });
}

TRzTrayIcon::~TRzTrayIcon() = default;

void TRzTrayIcon::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Without a tray (a bare X server, offscreen) there is nothing to show the icon in.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->setVisible(enabled);
}

void TRzTrayIcon::setHint(const QString &hint)
{
    m_icon->setToolTip(hint);
}

QString TRzTrayIcon::hint() const
{
    return m_icon->toolTip();
}

void TRzTrayIcon::setPopupMenu(QMenu *menu)
{
    m_icon->setContextMenu(menu);
}

void TRzTrayIcon::showBalloon(const QString &title, const QString &text, int timeoutMs)
{
    m_lastBalloon = Balloon{title, text, timeoutMs, QDateTime::currentDateTime()};
    if (m_enabled && m_icon->isVisible())
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
}

void TRzTrayIcon::restoreApp()
{
    if (!m_window)
        return;
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace voltari
