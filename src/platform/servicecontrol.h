#pragma once

// Starting a named system service.

#include <QString>

namespace voltari {

class ServiceControl {
public:
    virtual ~ServiceControl() = default;
    // Starts the service with no arguments; false when it is missing, already running or
    // cannot start.
    virtual bool startService(const QString &name) = 0;
};

} // namespace voltari
