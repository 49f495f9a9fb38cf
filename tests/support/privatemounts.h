#pragma once

// A mount namespace of the calling thread's own, so a test can put a file or folder of its
// choosing in place of a system one (a private /etc/resolv.conf, a read-only folder) without
// anyone else seeing it. Threads the caller starts afterwards inherit it. The thread returns
// to its previous namespace and working folder when the object ends.

#include <QString>

namespace voltari::test {

class PrivateMounts {
public:
    PrivateMounts();
    ~PrivateMounts();
    PrivateMounts(const PrivateMounts &) = delete;
    PrivateMounts &operator=(const PrivateMounts &) = delete;

    bool ready() const { return m_ready; }
    QString failure() const { return m_failure; }

    // Binds source over target (a file over a file, a folder over a folder).
    bool bind(const QString &source, const QString &target);
    // Makes the folder read-only in this namespace, for root too.
    bool makeReadOnly(const QString &dir);

private:
    bool fail(const QString &what);

    int m_original = -1;
    int m_workingDir = -1;
    bool m_entered = false;
    bool m_ready = false;
    QString m_failure;
};

} // namespace voltari::test

// Skips the test (or fails it where namespaces are required) when the mounts cannot be made.
#define VOLTARI_REQUIRE_MOUNTS(mounts)                                                             \
    do {                                                                                           \
        if (!(mounts).ready()) {                                                                   \
            if (qEnvironmentVariable("VOLTARI_REQUIRE_NETNS") == QLatin1String("1"))               \
                FAIL() << "mount namespace: " << (mounts).failure().toStdString();                 \
            GTEST_SKIP() << "mount namespace: " << (mounts).failure().toStdString();               \
        }                                                                                          \
    } while (false)
