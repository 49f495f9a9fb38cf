#pragma once

// voltari-helper in a network namespace and private mounts of the test's own: the sandbox's
// LAN, and a private /etc/resolv.conf that is all the daemon's DNS changes can reach.

#include "netcfg/netnssandbox.h"
#include "support/helperprocess.h"
#include "support/privatemounts.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace voltari::helper {
class HelperClient;
}

namespace voltari::test {

inline constexpr quint32 kSandboxGateway = 0xC0A80101u; // 192.168.1.1

class DaemonSandbox : public ::testing::Test {
protected:
    static const QByteArray kOriginalResolvConf;

    DaemonSandbox();
    ~DaemonSandbox() override;
    void SetUp() override;

    // Starts the daemon (again) with this socket mode; fails the test when it cannot.
    void startDaemon(const QString &socketMode = QStringLiteral("0660"));
    // A new connection of this process; the fixture's own one made by the first call.
    std::shared_ptr<helper::HelperClient> newClient() const;
    const std::shared_ptr<helper::HelperClient> &client();
    // Closes the fixture's connection.
    void disconnect();

    static QByteArray resolvConf();
    // Waits up to 10 s for the condition, checking it every 20 ms.
    static bool eventually(const std::function<bool()> &condition);

    NetnsSandbox sandbox;
    PrivateMounts mounts;
    QTemporaryDir files;
    HelperProcess daemon;
    QStringList tableBefore;

private:
    std::shared_ptr<helper::HelperClient> m_client;
};

} // namespace voltari::test
