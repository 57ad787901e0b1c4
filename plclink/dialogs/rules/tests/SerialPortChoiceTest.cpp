/*
 * Checks the rules behind the serial port dialogs as plain functions: which ports are listed,
 * which entry is preselected, how a settings string turns into list indexes and back, and what OK
 * or a PLC rate change does to the link. Pseudo terminals take the place of ports, and a fake
 * device list marks some of them as USB. The confirmations act on the MSComm controls, and the
 * results are read from the port number, gInterfaceReady and the recorded message boxes. That
 * state carries over from one call to the next inside a test, so the steps cannot be reordered
 * freely.
 */
#include "plclink/dialogs/rules/SerialPortChoice.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/ServicesOnSim.h"
#include "plclink/testing/TestSerialPorts.h"
#include "plclink/testing/UsbDeviceList.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace plclink {
namespace {

using test::FakeMainWindow;
using test::UsbDeviceList;

// Drops the port numbers so that a whole list, order included, can be compared with the strings
// shown.
std::vector<std::string> texts(const std::vector<PortEntry>& entries)
{
    std::vector<std::string> out;
    for (const PortEntry& e : entries)
        out.push_back(e.text);
    return out;
}

// Three terminals are registered as USB devices and the fourth as a plain port. lines is declared
// before usb, so the device list is destroyed while the terminals behind it still exist.
class SerialPortLists : public test::FreshStateTest {
protected:
    SerialPortLists()
    {
        // The last argument is the COM number of the device. The differing product name on port 12
        // shows that the USB list does not depend on one particular name.
        usb.addDevice(lines[0].slavePath(), "GOX Z512 Controller", "usb-a-port0", 7);
        usb.addDevice(lines[1].slavePath(), "kestralunion virtual interface", "usb-b-port0", 12);
        usb.addDevice(lines[2].slavePath(), "GOX Z512 Controller", "usb-c-port0", 20);
        platform::setComPortPath(2, lines[3].slavePath());
    }
    // Ports are character devices.
    std::array<testsupport::PseudoTerminal, 4> lines;
    UsbDeviceList usb;
};

TEST_F(SerialPortLists, UsbPortsOnlyInTheUsbDialog)
{
    // Searched rather than compared whole, so further ports in the RS232 list do not disturb the
    // result.
    const std::vector<std::string> rs232 = texts(Rs232PortEntries());
    EXPECT_NE(std::find(rs232.begin(), rs232.end(), "COM2"), rs232.end());
    for (const char* usbPort : {"COM7", "COM12", "COM20"})
        EXPECT_EQ(std::find(rs232.begin(), rs232.end(), usbPort), rs232.end()) << usbPort;
    // Port 20 is beyond the USB dialog's 16 ports; port 2 is no USB port.
    const std::vector<PortEntry> usbPorts = UsbPortEntries();
    EXPECT_EQ(texts(usbPorts), (std::vector<std::string>{"COM7  USB", "COM12  USB"}));
    ASSERT_EQ(usbPorts.size(), 2u);
    // The position in the list is not the port number: index 1 holds port 12.
    EXPECT_EQ(usbPorts[1].port, 12);
}

TEST(SerialPortEntries, PortNumbersAndPreselection)
{
    // The number is read back from the shown text, so the suffix after it must not disturb the
    // reading.
    EXPECT_EQ(PortOfEntryText("COM7  USB"), 7);
    EXPECT_EQ(PortOfEntryText("COM12  USB"), 12);
    EXPECT_EQ(PortOfEntryText("COM3"), 3);
    const std::vector<PortEntry> entries{{"COM1", 1}, {"COM4", 4}};
    // The result is an index into the entries, not a port: port 4 is found at index 1.
    EXPECT_EQ(PreselectedPort(entries, 4), 1u);
    EXPECT_EQ(PreselectedPort(entries, 9), 0u) << "a port that is gone: the first entry";
    // With no entries there is not even a first one to fall back on.
    EXPECT_EQ(PreselectedPort({}, 1), std::nullopt);
}

TEST(SerialFormatText, SettingsPreselectTheirEntries)
{
    struct Case {
        const char* settings;
        std::optional<std::size_t> rate, dataBits, parity, stopBits;
        const char* written;
    };
    // The indexes stand in the order rate, data bits, parity, stop bits, while the string has
    // parity second. In "19200,e,7,2" the rate gives 1, parity e gives 1, 7 data bits give 0 and 2
    // stop bits give 1. A field that matches no entry has no index and is written back empty, its
    // comma kept.
    const Case cases[] = {
        {"19200,e,7,2", 1, 0, 1, 1, "19200,E,7,2"},
        {"57600,n,8,1", 4, 1, 0, 0, "57600,N,8,1"},
        {"115200,O,8,1", 5, 1, 2, 0, "115200,O,8,1"},
        {"4800,m,5,3", std::nullopt, std::nullopt, std::nullopt, std::nullopt, ",,,"},
        {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, ",,,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const SerialFormat format = SerialFormatOfSettings(c.settings);
        EXPECT_EQ(format.rate, c.rate);
        EXPECT_EQ(format.dataBits, c.dataBits);
        EXPECT_EQ(format.parity, c.parity);
        EXPECT_EQ(format.stopBits, c.stopBits);
        // Writing back also normalises: parity is accepted in either case but written in upper
        // case.
        EXPECT_EQ(SettingsOfSerialFormat(format), c.written);
    }
}

class PortConfirmation : public test::FreshStateTest {
protected:
    // The body runs before the members are destroyed, so no path is left pointing at a terminal
    // that is gone.
    ~PortConfirmation() override { platform::clearComPortPaths(); }
    test::TestSerialPorts ports;
    FakeMainWindow window;
    testsupport::PseudoTerminal line;
};

TEST_F(PortConfirmation, Rs232OkTestsThePortAndPutsThePreviousOneBack)
{
    platform::setComPortPath(3, line.slavePath());
    platform::setComPortPath(9, "/nonexistent/plclink-tty");
    // Port 3 has a working line, which makes it a valid port to return to when port 9 fails.
    ports.MSComm1().setCommPort(3);
    const SerialFormat format = SerialFormatOfSettings("19200,e,7,2");

    ConfirmRs232Port(9, format);
    EXPECT_EQ(ports.MSComm1().CommPort(), 3);
    EXPECT_FALSE(gInterfaceReady);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, "Com Port Error: /nonexistent/plclink-tty: No such file or directory");
    EXPECT_EQ(ports.MSComm1().Settings(), "19200,E,7,2") << "the format is taken all the same";

    // The same line now also answers as port 4, so a success needs no second terminal.
    platform::setComPortPath(4, line.slavePath());
    ConfirmRs232Port(4, SerialFormatOfSettings("57600,n,8,1"));
    EXPECT_EQ(ports.MSComm1().CommPort(), 4);
    EXPECT_TRUE(gInterfaceReady);
    EXPECT_EQ(ports.MSComm1().Settings(), "57600,N,8,1");

    // No port to choose: the port stays.
    ConfirmRs232Port(std::nullopt, format);
    EXPECT_EQ(ports.MSComm1().CommPort(), 4);
    // The flag is still set from port 4, and the box count below is still one from the failure on
    // port 9.
    EXPECT_TRUE(gInterfaceReady);
    EXPECT_EQ(window.boxes.size(), 1u);
}

TEST_F(PortConfirmation, UsbOkChecksThePortAndPutsThePreviousOneBack)
{
    UsbDeviceList usb;
    usb.addDevice(line.slavePath(), "GOX Z512 Controller", "usb-a-port0", 5);
    // Has a path but is not in the device list, so it exists without counting as USB.
    testsupport::PseudoTerminal plainPort;
    platform::setComPortPath(8, plainPort.slavePath());
    ports.MSComm2().setCommPort(1);

    ConfirmUsbPort(5);
    EXPECT_EQ(ports.MSComm2().CommPort(), 5);
    EXPECT_TRUE(gInterfaceReady);

    ConfirmUsbPort(11); // does not exist: not taken, and the current port passes
    EXPECT_EQ(ports.MSComm2().CommPort(), 5);
    EXPECT_TRUE(gInterfaceReady);

    ConfirmUsbPort(8); // exists, but is no USB port
    EXPECT_EQ(ports.MSComm2().CommPort(), 5);
    // Port 5 is back in place, yet the flag reports the failed attempt. This differs from port 11,
    // which was not taken at all.
    EXPECT_FALSE(gInterfaceReady);
    EXPECT_EQ(window.boxes.back().text, "Com Port Error: " + plainPort.slavePath() + ": not a USB virtual COM port");
}

class SetPlcRate : public test::ServicesOnSim {};

TEST_P(SetPlcRate, SendsTheRateCodeAndFollowsIt)
{
    start(variantConfig(2));
    EXPECT_TRUE(SetRs232PlcRate(SerialFormatOfSettings("57600,e,8,1")));
    EXPECT_EQ(model().baud(), 57600u);
    EXPECT_EQ(ports.MSComm1().Settings(), "57600,E,8,1");

    // Changes the parity on the port alone, while the simulated PLC stays at 57600 baud.
    ports.MSComm1().setSettings("57600,N,8,1");
    model().clearRequests();
    EXPECT_TRUE(SetRs232PlcRate(SerialFormatOfSettings("115200,n,8,1")));
    // Exactly one rate request goes out. Its last byte, 5, equals the index 115200 has in the
    // format lists.
    EXPECT_EQ(requestsWithCode(msSetRs232Baudrate), (std::vector<ByteArray>{{msSetRs232Baudrate, 0, 5}}));
    EXPECT_EQ(model().baud(), 115200u);
    EXPECT_EQ(ports.MSComm1().Settings(), "115200,N,8,1");
    EXPECT_FALSE(requestsWithCode(ssReadPlcStatus).empty()) << "the link is checked at the new rate";
    EXPECT_FALSE(gBusy);

    // While an operation runs nothing goes out.
    model().clearRequests();
    // The refusal must come before both the request and the port change, or the PLC and the port
    // would run at different rates.
    gBusy = true;
    EXPECT_FALSE(SetRs232PlcRate(SerialFormatOfSettings("9600,n,8,1")));
    EXPECT_TRUE(model().requests().empty());
    EXPECT_EQ(ports.MSComm1().Settings(), "115200,N,8,1");
}

// A parameterised test does not run until it is instantiated; here it gets the RS232 link as its
// single value.
INSTANTIATE_TEST_SUITE_P(Rs232, SetPlcRate, testing::Values(test::Link::Rs232), test::linkName);

} // namespace
} // namespace plclink
