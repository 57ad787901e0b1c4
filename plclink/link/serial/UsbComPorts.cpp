#include "plclink/link/serial/UsbComPorts.h"

#include "platform/comm/CommControl.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

namespace plclink {

namespace {

namespace fs = std::filesystem;

constexpr char kKestralPrefix[] = "kestralunion virtual interface";
constexpr char kGoxPrefix[] = "GOX Z512 Controller";
// The device enumeration gave up at this many devices and found nothing.
constexpr std::size_t kMaxDevices = 255;
constexpr int kHighestComPort = 255;

std::string s_serialById;
std::string s_sysClassTty;

std::string serialByIdDirectory() { return s_serialById.empty() ? "/dev/serial/by-id" : s_serialById; }
std::string sysClassTtyDirectory() { return s_sysClassTty.empty() ? "/sys/class/tty" : s_sysClassTty; }

fs::path canonicalOrEmpty(const fs::path& path)
{
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved;
}

// The USB product name of a tty device: the "product" attribute of its USB device, which sits at
// the device itself or one or two levels above (the interface, the usb-serial port).
std::string usbProductName(const std::string& ttyName)
{
    fs::path at = canonicalOrEmpty(fs::path(sysClassTtyDirectory()) / ttyName / "device");
    for (int level = 0; level < 3 && !at.empty(); ++level, at = at.parent_path()) {
        std::ifstream product(at / "product");
        std::string name;
        if (product && std::getline(product, name))
            return name;
    }
    return {};
}

int comPortOfDevice(const fs::path& device)
{
    for (int port = 1; port <= kHighestComPort; ++port)
        if (canonicalOrEmpty(platform::comPortPath(port)) == device)
            return port;
    return 0;
}

int leadingNumber(const std::string& text)
{
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

int UsbComPortOfFriendlyName(const std::string& friendlyName)
{
    const std::string name = friendlyName.substr(0, friendlyName.find('\0'));
    if (name.rfind(kKestralPrefix, 0) == 0)
        return name.size() > 35 ? leadingNumber(name.substr(35, 3)) : 0;
    // The number starts at character 25; its further digits count too (COM10 and above).
    if (name.rfind(kGoxPrefix, 0) == 0)
        return name.size() > 24 ? leadingNumber(name.substr(24, 3)) : 0;
    return 0;
}

ByteArray FindUsbComPorts()
{
    std::error_code error;
    fs::directory_iterator entries(serialByIdDirectory(), error);
    if (error)
        return {};
    std::vector<fs::path> devices;
    for (const fs::directory_entry& entry : entries)
        devices.push_back(entry.path());
    if (devices.size() >= kMaxDevices)
        return {};
    std::sort(devices.begin(), devices.end());
    ByteArray ports;
    for (const fs::path& link : devices) {
        const fs::path device = canonicalOrEmpty(link);
        if (device.empty())
            continue;
        const std::string product = usbProductName(device.filename().string());
        const int comPort = comPortOfDevice(device);
        if (product.empty() || comPort == 0)
            continue;
        const int port = UsbComPortOfFriendlyName(product + " (COM" + std::to_string(comPort) + ")");
        if (port > 0 && port <= 255)
            ports.push_back(static_cast<std::uint8_t>(port));
    }
    return ports;
}

void SetUsbDeviceDirectories(const std::string& serialById, const std::string& sysClassTty)
{
    s_serialById = serialById;
    s_sysClassTty = sysClassTty;
}

} // namespace plclink
