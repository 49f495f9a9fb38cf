#include "shell/desktopnotice.h"

#include "shell/language.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace voltari {

namespace {
// A service that does not answer within this time is taken as absent.
constexpr int kReplyTimeoutMs = 3000;
} // namespace

void SendDesktopNotice(const QString &title, const QString &text, int timeoutMs, QObject *context,
                       std::function<void()> notDelivered)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTimer::singleShot(0, context, std::move(notDelivered));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Servers may read the body as markup: escape it, so text is shown as it is.
    call << AppTitle() << uint(0) << QStringLiteral("dialog-information") << title
         << text.toHtmlEscaped() << QStringList() << QVariantMap() << qint32(timeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, notDelivered = std::move(notDelivered)] {
                         if (watcher->isError())
                             notDelivered();
                         watcher->deleteLater();
                     });
}

} // namespace voltari
