// The USB virtual COM ports of the controllers' USB interfaces, found from the system's list of USB
// serial devices and their USB product names.
#pragma once
#include "platform/usbserial/UsbSerialDevices.h"
#include "plclink/link/base/ByteArray.h"

#include <string>

namespace plclink {

// The COM port numbers of the USB virtual COM ports, in the order of the device list (by name).
// A device counts when its USB product name, written as a friendly name "<product> (COM<n>)",
// names a controller interface, n being the COM number whose device path leads to it.
ByteArray FindUsbComPorts();
// The port number that a friendly name gives: "kestralunion virtual interface (COMnnn)" the number
// of its characters 36 to 38, "GOX Z512 Controller (COMn)" the number from character 25; else 0.
int UsbComPortOfFriendlyName(const std::string& friendlyName);

// The device list FindUsbComPorts reads (for tests); nullptr puts back the system's.
void SetUsbSerialDeviceList(const platform::usbserial::UsbSerialDeviceList* list);

} // namespace plclink
