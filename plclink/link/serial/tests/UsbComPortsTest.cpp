/*
 * Checks how USB controllers are recognised and turned into COM numbers, against a device list
 * built by each test. A friendly name gives a number only when it is of a known kind and carries
 * one, otherwise 0. The search returns the numbers of the matching devices as a byte array.
 */
#include "plclink/testing/UsbDeviceList.h"

#include "plclink/link/serial/UsbComPorts.h"

#include <gtest/gtest.h>

#include <string>

namespace plclink {
namespace {

TEST(UsbComPorts, FriendlyNames)
{
    struct Case {
        const char* name;
        int port;
    };
    const Case cases[] = {
        {"GOX Z512 Controller (COM7)", 7},
        {"GOX Z512 Controller (COM12)", 12},
        {"kestralunion virtual interface (COM12)", 12},
        {"kestralunion virtual interface (COM3)", 3},
        {"kestralunion virtual interface (COM123)", 123},
        {"USB Serial Port (COM4)", 0},
        {"GOX Z512 Controller", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbComPortOfFriendlyName(c.name), c.port) << c.name;
}

TEST(UsbComPorts, FindsControllerPortsInListOrder)
{
    test::UsbDeviceList tree;
    // Added first, yet 12 must come out after 7, so the order of adding does not decide. The
    // FT232R entry is left out although it has a COM number.
    tree.addDevice(tree.makeNode("ttyUSB1"), "kestralunion virtual interface", "usb-b-port0", 12);
    tree.addDevice(tree.makeNode("ttyUSB0"), "GOX Z512 Controller", "usb-a-port0", 7);
    tree.addDevice(tree.makeNode("ttyUSB2"), "FT232R USB UART", "usb-c-port0", 4);
    tree.addDevice(tree.makeNode("ttyUSB3"), "GOX Z512 Controller", "usb-d-port0", 0); // no COM number leads to it
    EXPECT_EQ(FindUsbComPorts(), (ByteArray{7, 12}));
}

TEST(UsbComPorts, NoDeviceListGivesNothing)
{
    test::UsbDeviceList empty;
    EXPECT_TRUE(FindUsbComPorts().empty());
}

// The enumeration gives up at 255 devices.
TEST(UsbComPorts, ListOf255DevicesGivesNothing)
{
    test::UsbDeviceList tree;
    const std::string node = tree.makeNode("ttyUSB0");
    // The entries share one node and port 7 but have names of their own, usb-1000 to usb-1253, and
    // each counts: 254 equal numbers come back.
    for (int i = 0; i < 254; ++i)
        tree.addDevice(node, "GOX Z512 Controller", "usb-" + std::to_string(1000 + i), 7);
    EXPECT_EQ(FindUsbComPorts().size(), 254u);
    tree.addDevice(node, "GOX Z512 Controller", "usb-9999", 7);
    EXPECT_TRUE(FindUsbComPorts().empty());
}

} // namespace
} // namespace plclink
