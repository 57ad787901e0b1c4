// The USB serial devices the system lists, our stand-in for the registry's enumeration of USB serial
// ports: /dev/serial/by-id names the devices, /sys/class/tty gives their USB product names.
#pragma once

#include <string>
#include <vector>

namespace platform::usbserial {

struct UsbSerialDevice {
    std::string devicePath;  // the device node that the list entry leads to; empty if it leads nowhere
    std::string productName; // the USB product name; empty if the device has none
};

// What lists the devices; tests put a list of their own in its place.
class UsbSerialDeviceList {
public:
    virtual ~UsbSerialDeviceList() = default;
    // Every entry of the list, in the order of the entries' names; nothing when there is no list.
    virtual std::vector<UsbSerialDevice> devices() const = 0;
};

// The list read from the device folders.
class SysfsUsbSerialDevices final : public UsbSerialDeviceList {
public:
    explicit SysfsUsbSerialDevices(std::string serialById = "/dev/serial/by-id",
                                   std::string sysClassTty = "/sys/class/tty");
    std::vector<UsbSerialDevice> devices() const override;

private:
    std::string m_serialById;
    std::string m_sysClassTty;
};

// The system's own list.
const UsbSerialDeviceList& systemUsbSerialDevices();

} // namespace platform::usbserial
