#pragma once

#include <memory>

namespace voltari {

class RegistryStore;
class DataProtection;
class IpHelper;
class IcmpEcho;
class DialUpService;
class DnsConfig;

// The operating-system facilities the client uses. main() fills it with the Linux
// implementations; tests install fakes or temporary instances.
struct Platform {
    std::shared_ptr<RegistryStore> registry;
    std::shared_ptr<DataProtection> protection;
    std::shared_ptr<IpHelper> ip;  // route table, neighbours, adapters
    // Latency probes. The {} lets records that list only the members above build cleanly.
    std::shared_ptr<IcmpEcho> icmp{};
    // Temporary VPN entries and the dial.
    std::shared_ptr<DialUpService> dialup{};
    // The resolver the DNS settings are applied to.
    std::shared_ptr<DnsConfig> dns{};
};

Platform &platform();
// Replaces the whole record; returns the previous one so a test can put it back.
Platform installPlatform(Platform replacement);

// The Linux implementations with their folders taken from the environment.
Platform makeLinuxPlatform();

} // namespace voltari
