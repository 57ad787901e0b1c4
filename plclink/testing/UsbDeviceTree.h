// A USB serial device list and tty class of the test's own, in a temporary folder: by-id links to
// device nodes (files, or the slave side of a pseudo-terminal), each with its USB product name.
#pragma once
#include "plclink/link/serial/UsbComPorts.h"
#include "platform/comm/CommControl.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace plclink::testing {

class UsbDeviceTree {
public:
    UsbDeviceTree()
    {
        static int serial = 0;
        m_root = std::filesystem::temp_directory_path() /
                 ("plclink-usb-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "by-id");
        std::filesystem::create_directories(m_root / "dev");
        std::filesystem::create_directories(m_root / "class");
        SetUsbDeviceDirectories((m_root / "by-id").string(), (m_root / "class").string());
    }
    ~UsbDeviceTree()
    {
        SetUsbDeviceDirectories("", "");
        platform::clearComPortPaths();
        std::filesystem::remove_all(m_root);
    }
    UsbDeviceTree(const UsbDeviceTree&) = delete;
    UsbDeviceTree& operator=(const UsbDeviceTree&) = delete;

    // A plain file standing in for a device node.
    std::string makeNode(const std::string& name)
    {
        std::ofstream(m_root / "dev" / name).put('\n');
        return (m_root / "dev" / name).string();
    }

    // Lists the device node under linkName with its product name, reachable as COM port (0: none).
    void addDevice(const std::string& node, const std::string& product, const std::string& linkName, int port)
    {
        const std::string tty = std::filesystem::canonical(node).filename().string();
        std::filesystem::create_symlink(node, m_root / "by-id" / linkName);
        std::filesystem::create_directories(m_root / "usb" / tty / "interface");
        std::ofstream(m_root / "usb" / tty / "product") << product << "\n";
        std::filesystem::create_directories(m_root / "class" / tty);
        if (!std::filesystem::exists(m_root / "class" / tty / "device"))
            std::filesystem::create_directory_symlink(m_root / "usb" / tty / "interface",
                                                      m_root / "class" / tty / "device");
        if (port > 0)
            platform::setComPortPath(port, node);
    }

    // The adapter is pulled: its device leaves the list.
    void removeDevice(const std::string& linkName) { std::filesystem::remove(m_root / "by-id" / linkName); }

    std::filesystem::path root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

} // namespace plclink::testing
