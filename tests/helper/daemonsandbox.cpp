/*
 * A test fixture that requires the network namespace and private mounts, then binds a file holding
 * fixed resolver text over /etc/resolv.conf. It records the main route table and starts the helper
 * daemon, so tests can compare both against these starting values. The fixture's own connection is
 * made on the first client() call and dropped by disconnect() or a restart; newClient() gives
 * independent connections. eventually() polls for the daemon's cleanup.
 */
#include "helper/daemonsandbox.h"

#include "platform/helper/helperclient.h"
#include "support/filebytes.h"

#include <chrono>
#include <thread>

namespace voltari::test {

const QByteArray DaemonSandbox::kOriginalResolvConf =
    QByteArrayLiteral("# written by the DHCP client\nnameserver 192.168.1.1\n");

DaemonSandbox::DaemonSandbox() = default;

DaemonSandbox::~DaemonSandbox()
{
    // The connection goes before the daemon, the daemon before the namespaces.
    m_client.reset();
    daemon.stop();
}

void DaemonSandbox::SetUp()
{
    VOLTARI_REQUIRE_SANDBOX(sandbox);
    VOLTARI_REQUIRE_MOUNTS(mounts);
    ASSERT_TRUE(files.isValid());
    const QString resolv = files.filePath(QStringLiteral("resolv.conf"));
    // The bound source must exist first, and its contents are what tests later compare
    // resolvConf() with.
    PutFile(resolv, kOriginalResolvConf);
    ASSERT_TRUE(mounts.bind(resolv, QStringLiteral("/etc/resolv.conf")))
        << mounts.failure().toStdString();
    // Taken before the daemon starts, so every later comparison measures only what the daemon and
    // its clients changed.
    tableBefore = sandbox.mainTable();
    startDaemon();
}

void DaemonSandbox::startDaemon(const QString &socketMode)
{
    // Drop the connection before stopping the daemon, so a restart never leaves client() pointing
    // at the old daemon's socket.
    m_client.reset();
    daemon.stop();
    HelperProcess::Options options;
    options.group = HelperProcess::kTestGroup;
    options.socketMode = socketMode;
    QString error;
    ASSERT_TRUE(daemon.start(options, &error)) << error.toStdString();
}

std::shared_ptr<helper::HelperClient> DaemonSandbox::newClient() const
{
    return std::make_shared<helper::HelperClient>(daemon.socketPath());
}

const std::shared_ptr<helper::HelperClient> &DaemonSandbox::client()
{
    if (!m_client)
        m_client = newClient();
    return m_client;
}

void DaemonSandbox::disconnect()
{
    m_client.reset();
}

QByteArray DaemonSandbox::resolvConf()
{
    return FileBytes(QStringLiteral("/etc/resolv.conf"));
}

bool DaemonSandbox::eventually(const std::function<bool()> &condition)
{
    // 500 tries at 20 ms each give the 10 s limit.
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last check after the final sleep, so a condition that became true during it still
    // counts.
    return condition();
}

} // namespace voltari::test
