#pragma once

// A fresh network namespace for the calling thread, with a small LAN in it, so that route
// tests never touch the machine's own table. The thread returns to its namespace when the
// sandbox ends; the namespace disappears with its last user.

#include <QString>
#include <QStringList>

namespace voltari::test {

class NetnsSandbox {
public:
    static constexpr const char *kGateway = "192.168.1.1";
    static constexpr const char *kAddress = "192.168.1.10";

    NetnsSandbox();
    ~NetnsSandbox();
    NetnsSandbox(const NetnsSandbox &) = delete;
    NetnsSandbox &operator=(const NetnsSandbox &) = delete;

    // Entered, and the LAN is up: veth pair v0/v1, 192.168.1.10/24 on v0, a default route via
    // 192.168.1.1 and a permanent neighbour entry for it.
    bool ready() const { return m_ready; }
    QString failure() const { return m_failure; }
    quint32 lanIndex() const { return m_lanIndex; }

    // Runs `ip` with the arguments (no shell) inside the namespace; true on exit code 0.
    bool ip(const QStringList &args, QString *output = nullptr);

    // Makes the gateway a real router in a second namespace of its own, behind the LAN:
    // v1 moves there with the gateway's address and MAC, forwarding on and ICMP errors
    // not rate-limited. routerRoutes are `ip route add` arguments run there (a "prohibit"
    // route makes it answer with ICMP errors). The router goes with the sandbox.
    bool addRouter(const QList<QStringList> &routerRoutes);
    // The main IPv4 table as `ip` prints it, one sorted line per route.
    QStringList mainTable();

private:
    bool setUpLan();

    int m_original = -1;
    int m_router = -1;
    bool m_entered = false;
    bool m_ready = false;
    quint32 m_lanIndex = 0;
    QString m_failure;
};

// Runs a program (looked up in PATH) with arguments, stdout into output; returns its exit
// code, or -1 when it could not run.
int RunProgram(const QString &program, const QStringList &args, QString *output = nullptr);

// CI sets VOLTARI_REQUIRE_NETNS=1: a sandbox that cannot be made is a failure there.
bool NetnsRequired();

} // namespace voltari::test

// In SetUp: skips the test (or fails it when namespaces are required) if the sandbox is
// not ready.
#define VOLTARI_REQUIRE_SANDBOX(sandbox)                                                           \
    do {                                                                                           \
        if (!(sandbox).ready()) {                                                                  \
            if (::voltari::test::NetnsRequired())                                                  \
                FAIL() << "network namespace: " << (sandbox).failure().toStdString();              \
            GTEST_SKIP() << "network namespace: " << (sandbox).failure().toStdString();            \
        }                                                                                          \
    } while (false)
