/*
 * Walks the system's interface list, keeps the IPv4 entries of adapters that are up, and
 * classifies each by looking into its folder under sysClassNet. Nothing is cached, so an adapter
 * with two addresses is listed and classified twice. Failures show as an empty list or as Other
 * rather than as exceptions from the file checks.
 */
#include "platform/netif/AdapterAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace platform {

namespace {

namespace fs = std::filesystem;

int linkType(const fs::path& adapter)
{
    std::ifstream in(adapter / "type");
    int type = -1;
    in >> type;
    // Text that is no number makes the extraction store 0, so the stream's state decides, not the
    // value.
    return in ? type : -1;
}

struct IfaddrsFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

} // namespace

AdapterKind adapterKind(const std::string& sysClassNet, const std::string& name)
{
    const fs::path adapter = fs::path(sysClassNet) / name;
    std::error_code ec;
    // An empty name would mean sysClassNet itself, and a slash could lead into another folder.
    if (name.empty() || name.find('/') != std::string::npos || !fs::is_directory(adapter, ec))
        return AdapterKind::Other;
    // Asked before the link type, because wireless adapters can also report ARPHRD_ETHER and have
    // a device entry.
    if (fs::exists(adapter / "wireless", ec) || fs::exists(adapter / "phy80211", ec))
        return AdapterKind::Wireless;
    switch (linkType(adapter)) {
    case ARPHRD_PPP: return AdapterKind::Ppp;
    case ARPHRD_ETHER: return fs::exists(adapter / "device", ec) ? AdapterKind::Ethernet : AdapterKind::Other;
    default: return AdapterKind::Other;
    }
}

std::vector<AdapterAddress> adapterAddresses(const std::string& sysClassNet)
{
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return {};
    const std::unique_ptr<ifaddrs, IfaddrsFree> list(raw);
    std::vector<AdapterAddress> found;
    for (const ifaddrs* a = list.get(); a; a = a->ifa_next) {
        // getifaddrs may list an interface without an address, so the pointer is tested before its
        // family.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) || !a->ifa_name)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            continue;
        found.push_back({text, adapterKind(sysClassNet, a->ifa_name), a->ifa_name});
    }
    return found;
}

} // namespace platform
