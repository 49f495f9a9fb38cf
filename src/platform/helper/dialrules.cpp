/*
 * Checks dial entries and hang-up waits against the daemon's limits. A refusal carries the dial
 * error the in-process dialler would give.
 */
#include "platform/helper/dialrules.h"

#include "platform/linux/pppoptions.h"

#include <algorithm>

namespace voltari::helper {

DialRefusal CheckEntryName(const QString &name)
{
    // Every name refusal reports CannotFindEntry.
    const auto refuse = [](QString why) {
        return DialRefusal{dialerror::CannotFindEntry, std::move(why)};
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("the entry has no name"));
    // The length is counted in UTF-16 code units.
    if (name.size() > kMaxEntryNameLength)
        return refuse(QStringLiteral("the entry's name is too long"));
    for (const QChar c : name) {
        // Control characters are found by Unicode category, so any character in Cc is refused, not
        // only ASCII ones.
        if (c.category() == QChar::Other_Control)
            return refuse(QStringLiteral("the entry's name holds a control character"));
        if (c == u'/')
            return refuse(QStringLiteral("the entry's name holds a slash"));
    }
    // Error 0 makes the refusal test false, so the name is allowed.
    return {};
}

DialRefusal CheckDialEntry(const DialEntry &entry)
{
    if (DialRefusal refused = CheckEntryName(entry.name))
        return refused;
    // Reaches pppd's pty command line, which a shell runs.
    if (!IsSafeServerAddress(entry.phoneNumber))
        return {dialerror::NameNotResolved,
                QStringLiteral("the server is neither an IPv4 address nor a host name")};
    if (entry.deviceName.size() > kMaxDeviceNameLength)
        return {dialerror::PortNotAvailable, QStringLiteral("the device name is too long")};
    return {};
}

int ClampHangUpWait(qint64 waitMs)
{
    // For example, -5 waits 0 and 60000 waits 30000; the clamp also keeps the result within int.
    return int(std::clamp<qint64>(waitMs, 0, kMaxHangUpWaitMs));
}

} // namespace voltari::helper
