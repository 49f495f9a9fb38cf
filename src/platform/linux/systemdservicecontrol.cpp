/*
 * Asks systemd's Manager on the system bus to start "<name>.service" in replace mode, blocking up
 * to kCallTimeoutMs; true only when a normal method reply arrives.
 */
#include "platform/linux/systemdservicecontrol.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace voltari {

bool SystemdServiceControl::startService(const QString &name)
{
    // Empty names and names with a slash are refused before any bus traffic.
    if (name.isEmpty() || name.contains(u'/'))
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("StartUnit"));
    call << name + QStringLiteral(".service") << QStringLiteral("replace");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace voltari
