#pragma once

// Service starts of the L2TP preparation through voltari-helper.

#include "platform/servicecontrol.h"

#include <memory>

namespace voltari {

namespace helper {
class HelperClient;
}

class HelperServiceControl : public ServiceControl {
public:
    explicit HelperServiceControl(std::shared_ptr<helper::HelperClient> client);
    // False also when the helper refuses the name or does not answer.
    bool startService(const QString &name) override;

private:
    std::shared_ptr<helper::HelperClient> m_client;
};

} // namespace voltari
