// A USB serial device list of the test's own in place of the system's, while it lives: entries by
// name leading to device nodes (files in a temporary folder, or the slave side of a pseudo-terminal),
// each with its USB product name.
#pragma once
#include "platform/comm/CommControl.h"
#include "platform/usbserial/UsbSerialDevices.h"
#include "plclink/link/serial/UsbComPorts.h"
#include "testsupport/TempDir.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace plclink::test {

class UsbDeviceList final : public platform::usbserial::UsbSerialDeviceList {
public:
    UsbDeviceList() { SetUsbSerialDeviceList(this); }
    ~UsbDeviceList() override
    {
        SetUsbSerialDeviceList(nullptr);
        platform::clearComPortPaths();
    }
    UsbDeviceList(const UsbDeviceList&) = delete;
    UsbDeviceList& operator=(const UsbDeviceList&) = delete;

    std::vector<platform::usbserial::UsbSerialDevice> devices() const override
    {
        std::vector<platform::usbserial::UsbSerialDevice> listed;
        for (const auto& [name, device] : m_devices)
            listed.push_back(device);
        return listed;
    }

    // A plain file standing in for a device node.
    std::string makeNode(const std::string& name) const
    {
        std::ofstream(m_nodes.file(name)).put('\n');
        return m_nodes.file(name);
    }

    // Lists the device node under linkName with its product name, reachable as COM port (0: none).
    void addDevice(const std::string& node, const std::string& product, const std::string& linkName, int port)
    {
        m_devices[linkName] = {std::filesystem::canonical(node).string(), product};
        if (port > 0)
            platform::setComPortPath(port, node);
    }

    // The adapter is pulled: its device leaves the list.
    void removeDevice(const std::string& linkName) { m_devices.erase(linkName); }

private:
    testsupport::TempDir m_nodes{"plclink-usb"};
    std::map<std::string, platform::usbserial::UsbSerialDevice> m_devices;
};

} // namespace plclink::test
