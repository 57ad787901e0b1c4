/*
 * Turns the list of USB serial devices into COM port numbers. For each device with a path and a
 * product name it searches the COM paths for one that leads there, writes the friendly name with
 * that number and reads the number back by prefix and position. That last step also drops devices
 * with other product names. A list set for tests is held by pointer, so it must outlive its use.
 */
#include "plclink/link/serial/UsbComPorts.h"

#include "platform/comm/CommControl.h"

#include <cctype>
#include <filesystem>
#include <vector>

namespace plclink {

namespace {

namespace fs = std::filesystem;

constexpr char kKestralPrefix[] = "kestralunion virtual interface";
constexpr char kGoxPrefix[] = "GOX Z512 Controller";
// The device enumeration gave up at this many devices and found nothing.
constexpr std::size_t kMaxDevices = 255;
constexpr int kHighestComPort = 255;

const platform::usbserial::UsbSerialDeviceList* s_deviceList = nullptr;

const platform::usbserial::UsbSerialDeviceList& deviceList()
{
    return s_deviceList ? *s_deviceList : platform::usbserial::systemUsbSerialDevices();
}

int comPortOfDevice(const fs::path& device)
{
    // The lowest number wins when several lead to one device. A path that cannot be resolved sets
    // the error code and is passed over.
    for (int port = 1; port <= kHighestComPort; ++port) {
        std::error_code error;
        const fs::path path = fs::canonical(platform::comPortPath(port), error);
        if (!error && path == device)
            return port;
    }
    return 0;
}

// The callers pass at most three characters, so the value cannot overflow. "5)" gives 5, and text
// without a leading digit gives 0.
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
    // The prefix has 30 characters and " (COM" five, so the digits start at index 35. A longer
    // product name shifts them and usually gives 0.
    if (name.rfind(kKestralPrefix, 0) == 0)
        return name.size() > 35 ? leadingNumber(name.substr(35, 3)) : 0;
    // The number starts at character 25; its further digits count too (COM10 and above).
    if (name.rfind(kGoxPrefix, 0) == 0)
        return name.size() > 24 ? leadingNumber(name.substr(24, 3)) : 0;
    return 0;
}

ByteArray FindUsbComPorts()
{
    const std::vector<platform::usbserial::UsbSerialDevice> devices = deviceList().devices();
    if (devices.size() >= kMaxDevices)
        return {};
    ByteArray ports;
    for (const platform::usbserial::UsbSerialDevice& device : devices) {
        if (device.devicePath.empty() || device.productName.empty())
            continue;
        const int comPort = comPortOfDevice(device.devicePath);
        if (comPort == 0)
            continue;
        const int port = UsbComPortOfFriendlyName(device.productName + " (COM" + std::to_string(comPort) + ")");
        if (port > 0 && port <= 255)
            ports.push_back(static_cast<std::uint8_t>(port));
    }
    return ports;
}

void SetUsbSerialDeviceList(const platform::usbserial::UsbSerialDeviceList* list) { s_deviceList = list; }

} // namespace plclink
