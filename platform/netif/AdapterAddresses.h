// The computer's network adapters and their IPv4 addresses: the addresses from getifaddrs, the
// kind of each adapter from its folder in /sys/class/net.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class AdapterKind { Other, Ethernet, Ppp, Wireless };

struct AdapterAddress {
    std::string address; // dotted IPv4
    AdapterKind kind = AdapterKind::Other;
    std::string description;
    friend bool operator==(const AdapterAddress&, const AdapterAddress&) = default;
};

// The kind of the adapter named name, from its folder below sysClassNet: wireless when it has
// wireless extensions or a radio, PPP by its link type, Ethernet by its link type when a device
// lies behind it; loopback, bridges, tunnels and other virtual links are Other.
AdapterKind adapterKind(const std::string& sysClassNet, const std::string& name);

// Every IPv4 address of every adapter that is up, in the order the system gives them, each with
// its adapter's kind; the description is the adapter's name. Empty when the system gives none.
std::vector<AdapterAddress> adapterAddresses(const std::string& sysClassNet = "/sys/class/net");

} // namespace platform
