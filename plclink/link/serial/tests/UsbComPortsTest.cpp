#include "plclink/testing/UsbDeviceTree.h"

#include "plclink/link/serial/UsbComPorts.h"

#include <gtest/gtest.h>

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
    testing::UsbDeviceTree tree;
    tree.addDevice(tree.makeNode("ttyUSB1"), "kestralunion virtual interface", "usb-b-port0", 12);
    tree.addDevice(tree.makeNode("ttyUSB0"), "GOX Z512 Controller", "usb-a-port0", 7);
    tree.addDevice(tree.makeNode("ttyUSB2"), "FT232R USB UART", "usb-c-port0", 4);
    tree.addDevice(tree.makeNode("ttyUSB3"), "GOX Z512 Controller", "usb-d-port0", 0);  // no COM number leads to it
    EXPECT_EQ(FindUsbComPorts(), (ByteArray{7, 12}));
}

TEST(UsbComPorts, NoDeviceListGivesNothing)
{
    testing::UsbDeviceTree tree;
    SetUsbDeviceDirectories((tree.root() / "missing").string(), (tree.root() / "class").string());
    EXPECT_TRUE(FindUsbComPorts().empty());
}

} // namespace
} // namespace plclink
