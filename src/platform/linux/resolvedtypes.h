#pragma once

// The address records of systemd-resolved's D-Bus interface (org.freedesktop.resolve1).

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>

namespace voltari {

// (iay): one server of SetLinkDNS.
struct ResolvedLinkAddress {
    qint32 family = 0;
    QByteArray address; // network order
};

// (iiay): one server of the Manager's DNS property; ifindex 0 is the global setting.
struct ResolvedServer {
    qint32 ifindex = 0;
    qint32 family = 0;
    QByteArray address;
};

inline QDBusArgument &operator<<(QDBusArgument &out, const ResolvedLinkAddress &a)
{
    out.beginStructure();
    out << a.family << a.address;
    out.endStructure();
    return out;
}

inline const QDBusArgument &operator>>(const QDBusArgument &in, ResolvedLinkAddress &a)
{
    in.beginStructure();
    in >> a.family >> a.address;
    in.endStructure();
    return in;
}

inline QDBusArgument &operator<<(QDBusArgument &out, const ResolvedServer &s)
{
    out.beginStructure();
    out << s.ifindex << s.family << s.address;
    out.endStructure();
    return out;
}

inline const QDBusArgument &operator>>(const QDBusArgument &in, ResolvedServer &s)
{
    in.beginStructure();
    in >> s.ifindex >> s.family >> s.address;
    in.endStructure();
    return in;
}

// Registers the types with Qt D-Bus; safe to call more than once.
void RegisterResolvedTypes();

} // namespace voltari

Q_DECLARE_METATYPE(voltari::ResolvedLinkAddress)
Q_DECLARE_METATYPE(voltari::ResolvedServer)
