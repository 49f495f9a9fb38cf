/*
 * Wraps a QSystemTrayIcon for the main window. A left click restores the window. Balloons go to
 * the tray, else to a desktop notice whose fallback writes them to the status line for their
 * time-out. Whether the icon counts as in a tray depends on the enabled flag, its visibility and a
 * tray being available, and minimising follows that.
 */
#include "shell/trayicon.h"

#include "shell/appicon.h"
#include "shell/desktopnotice.h"

#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace voltari {

TRzTrayIcon::TRzTrayIcon(QWidget *window)
    : QObject(window), m_window(window), m_icon(new QSystemTrayIcon(AppIcon(), this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a left click (Trigger) restores; other activations do nothing here.
                if (reason == QSystemTrayIcon::Trigger)
                    restoreApp();
            });
}

TRzTrayIcon::~TRzTrayIcon() = default;

void TRzTrayIcon::setEnabled(bool enabled)
{
    // The flag is kept even when no tray exists, so isEnabled reports the request; hiding the icon
    // is always applied.
    m_enabled = enabled;
    // Without a tray (a bare X server, offscreen) there is nothing to show the icon in.
    if (QSystemTrayIcon::isSystemTrayAvailable() || !enabled)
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

void TRzTrayIcon::setStatusLine(QLabel *label)
{
    m_statusLine = label;
}

bool TRzTrayIcon::isInTray() const
{
    return m_enabled && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TRzTrayIcon::showBalloon(const QString &title, const QString &text, int timeoutMs)
{
    // The balloon is recorded before it is routed, so lastBalloon is set whichever way it ends up
    // shown.
    m_lastBalloon = Balloon{title, text, timeoutMs, QDateTime::currentDateTime()};
    if (isInTray()) {
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
        return;
    }
    SendDesktopNotice(title, text, timeoutMs, this,
                      [this, text, timeoutMs] { showOnStatusLine(text, timeoutMs); });
}

void TRzTrayIcon::showOnStatusLine(const QString &balloonText, int timeoutMs)
{
    if (!m_statusLine)
        return;
    // The status line has one line: a balloon's lines are put side by side.
    const QString text = balloonText.split(u'\n', Qt::SkipEmptyParts).join(QStringLiteral("  "));
    const QString before = m_statusLine->text();
    m_statusLine->setText(text);
    // Like a balloon the notice goes after its time; what was written meanwhile stays.
    QTimer::singleShot(timeoutMs, m_statusLine, [label = m_statusLine, text, before] {
        if (label && label->text() == text)
            label->setText(before);
    });
}

void TRzTrayIcon::minimizeToTray()
{
    if (!m_window)
        return;
    // Hiding without a tray would leave no icon to bring the window back, so it is only minimised
    // then.
    if (isInTray())
        m_window->hide();
    else
        m_window->showMinimized();
}

void TRzTrayIcon::restoreApp()
{
    if (!m_window)
        return;
    // showNormal undoes both a hide and a minimise.
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace voltari
