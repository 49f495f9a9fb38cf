#pragma once

#include "platform/servicecontrol.h"

namespace voltari {

// ServiceControl over systemd's D-Bus interface on the system bus: StartUnit of
// "<name>.service". Without a system bus or systemd every start fails, which callers
// tolerate like a missing service.
class SystemdServiceControl final : public ServiceControl {
public:
    bool startService(const QString &name) override;

    static constexpr int kCallTimeoutMs = 5000;
};

} // namespace voltari
