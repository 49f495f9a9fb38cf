#pragma once

// The system preparation for plain L2TP: "ProhibitIPSec" = 1, then the network service
// host is ended and its services started again so that the dial-up manager reads it.

#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace voltari {

class ProcessTable;
class RegistryStore;
struct ProcessEntry;
class ServiceControl;

// The services started again, in order.
const QStringList &NetworkServices();

// A "svchost.exe" (any case) whose command line holds "-k netsvc" (exact case).
bool IsNetworkServiceHost(ProcessTable &processes, const ProcessEntry &process);

// The first network service host in the table's order.
std::optional<qint64> FindNetworkServiceHost(ProcessTable &processes);

// Writes the value (a registry failure throws RegistryError), then ends the service host
// and starts the services, waiting with wait(ms). Without a host nothing else is done.
// Missing seams count as nothing found and nothing to start.
void EnableL2tp(RegistryStore &registry, ProcessTable *processes, ServiceControl *services,
                const std::function<void(unsigned ms)> &wait);

// The same over the installed platform, every wait a Delay.
void EnableL2tp();

} // namespace voltari
