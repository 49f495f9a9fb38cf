#pragma once

#include <QString>

#include <memory>

namespace voltari {

class RegistryStore;
class DataProtection;
class IpHelper;
class IcmpEcho;
class DialUpService;
class ProcessTable;
class ServiceControl;
class GlobalHotkey;
class BrowserState;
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
    // The L2TP preparation's process walk and service starts.
    std::shared_ptr<ProcessTable> processes{};
    std::shared_ptr<ServiceControl> services{};
    // The line-change hotkey; none where the desktop offers no global hotkeys.
    std::shared_ptr<GlobalHotkey> hotkey{};
    // Cookies and cache of the embedded pages, cleared on line changes.
    std::shared_ptr<BrowserState> browser{};
    // The resolver the DNS settings are applied to.
    std::shared_ptr<DnsConfig> dns{};
};

Platform &platform();
// Replaces the whole record; returns the previous one so a test can put it back.
Platform installPlatform(Platform replacement);

// The Linux implementations with their folders taken from the environment. The dialler is
// pppd unless VOLTARI_DIALUP=lineserver picks the line-server dialler (demo and tests).
// When voltari-helper answers on its socket (VOLTARI_HELPER_SOCKET, VOLTARI_HELPER=off to
// not ask), route and DNS changes, the pppd dialler and the L2TP preparation's process and
// service operations go through it, so the client needs no privilege of its own.
Platform makeLinuxPlatform();

// systemd-resolved where it manages the resolver, else /etc/resolv.conf rewritten; the
// kept original goes in stateDir.
std::shared_ptr<DnsConfig> makeLinuxDnsConfig(const QString &stateDir);

} // namespace voltari
