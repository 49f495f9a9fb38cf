// A stand-in for systemd-resolved on a test's private bus: the link servers of SetLinkDNS,
// RevertLink and the Manager's DNS property, nothing else.
// Usage: voltari-fake-resolved <bus address> [<ifindex>=<a.b.c.d>[,<a.b.c.d>]...]...
#include "platform/linux/resolvedtypes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

#include <arpa/inet.h>
#include <cstdio>
#include <map>

namespace voltari {

// Exported on the bus as the resolve1 Manager interface. The two slots edit links, and the DNS
// property is read from links, so a client sees its own SetLinkDNS and RevertLink calls reflected
// in DNS.
class FakeResolved : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.resolve1.Manager")
    Q_PROPERTY(QList<voltari::ResolvedServer> DNS READ dns)

public:
    std::map<int, QList<ResolvedLinkAddress>> links;

    // Flattens links into one server per address, in ascending ifindex order and then in the order
    // given: with 1=[c] and 3=[a,b] it returns (1,c), (3,a), (3,b).
    QList<ResolvedServer> dns() const
    {
        QList<ResolvedServer> all;
        for (const auto &[ifindex, addresses] : links) {
            for (const ResolvedLinkAddress &a : addresses)
                all.append({ifindex, a.family, a.address});
        }
        return all;
    }

public Q_SLOTS:
    // Replaces the link's whole list. An empty list keeps the ifindex in links but adds nothing to
    // DNS. RevertLink drops the ifindex and ignores one it does not know.
    void SetLinkDNS(int ifindex, const QList<voltari::ResolvedLinkAddress> &addresses)
    {
        links[ifindex] = addresses;
    }
    void RevertLink(int ifindex) { links.erase(ifindex); }
};

} // namespace voltari

int main(int argc, char **argv)
{
    using namespace voltari;
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    RegisterResolvedTypes();
    FakeResolved fake;
    for (int i = 2; i < argc; ++i) {
        // Each argument is <ifindex>=<list>. An extra '=' or an unparsable address exits with 2,
        // and an ifindex that is not a number becomes 0.
        const QList<QByteArray> parts = QByteArray(argv[i]).split('=');
        if (parts.size() != 2)
            return 2;
        for (const QByteArray &dotted : parts[1].split(',')) {
            in_addr address{};
            if (::inet_pton(AF_INET, dotted.constData(), &address) != 1)
                return 2;
            fake.links[parts[0].toInt()].append(
                {AF_INET, QByteArray(reinterpret_cast<const char *>(&address), 4)});
        }
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(argv[1]), QStringLiteral("fake"));
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/resolve1"), &fake,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.freedesktop.resolve1")))
        return 1;
    // Printed only once the service name is held, so a parent reading stdout can start calling.
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "fakeresolved.moc"
