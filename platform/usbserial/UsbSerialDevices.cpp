/*
 * Lists USB serial devices by following links in two folders. Each entry of the by-id folder is
 * resolved to its device node, and the node's file name then leads through the tty class folder to
 * the USB device that holds the product name. Failures on the way give empty strings or an empty
 * list, not an error.
 */
#include "platform/usbserial/UsbSerialDevices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

namespace platform::usbserial {

namespace {

namespace fs = std::filesystem;

fs::path canonicalOrEmpty(const fs::path& path)
{
    // The error code keeps canonical from throwing on a link that leads nowhere.
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved;
}

// The "product" attribute of a tty's USB device, which sits at the device itself or one or two
// levels above (the interface, the usb-serial port).
std::string usbProductName(const fs::path& sysClassTty, const std::string& ttyName)
{
    // Resolved first, because parent_path only shortens the text: without it the steps up would
    // lead through the class folder and not the USB device tree.
    fs::path at = canonicalOrEmpty(sysClassTty / ttyName / "device");
    // Looks at levels 0, 1 and 2, so a name three folders up is not found.
    for (int level = 0; level < 3 && !at.empty(); ++level, at = at.parent_path()) {
        std::ifstream product(at / "product");
        std::string name;
        if (product && std::getline(product, name))
            return name;
    }
    return {};
}

} // namespace

SysfsUsbSerialDevices::SysfsUsbSerialDevices(std::string serialById, std::string sysClassTty)
    : m_serialById(std::move(serialById)), m_sysClassTty(std::move(sysClassTty))
{
}

std::vector<UsbSerialDevice> SysfsUsbSerialDevices::devices() const
{
    std::error_code error;
    fs::directory_iterator entries(m_serialById, error);
    if (error)
        return {};
    std::vector<fs::path> links;
    for (const fs::directory_entry& entry : entries)
        links.push_back(entry.path());
    // A directory is read in no particular order; sorting gives the order the interface promises.
    std::sort(links.begin(), links.end());
    std::vector<UsbSerialDevice> found;
    found.reserve(links.size());
    for (const fs::path& link : links) {
        const fs::path device = canonicalOrEmpty(link);
        // A dangling link keeps its place in the list, with both fields empty.
        found.push_back({device.string(),
                         device.empty() ? std::string() : usbProductName(m_sysClassTty, device.filename().string())});
    }
    return found;
}

const UsbSerialDeviceList& systemUsbSerialDevices()
{
    static const SysfsUsbSerialDevices system;
    return system;
}

} // namespace platform::usbserial
