#pragma once

// A dbus-daemon of the test's own (session type, no service folders, everyone may own any
// name), ended with the object.

#include <QByteArray>
#include <QTemporaryDir>

#include <sys/types.h>

namespace voltari::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon could not be started.
    const QByteArray &address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    QByteArray m_address;
};

} // namespace voltari::test
