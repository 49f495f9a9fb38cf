#pragma once

// process.end and service.start: only the service host and the services the L2TP
// preparation ends and starts.

#include "helper/helperops.h"

namespace voltari {
class ProcessTable;
class ServiceControl;
} // namespace voltari

namespace voltari::helper {

class L2tpOps : public HelperOps {
public:
    L2tpOps(ProcessTable &processes, ServiceControl &services);

    QStringList ops() const override;
    OpReply handle(const Peer &peer, const QString &op, const QJsonObject &args) override;

private:
    OpReply endProcess(const QJsonObject &args);
    OpReply startService(const QJsonObject &args);

    ProcessTable &m_processes;
    ServiceControl &m_services;
};

} // namespace voltari::helper
