#include "platform/usbserial/UsbSerialDevices.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform::usbserial {
namespace {

namespace fs = std::filesystem;

// A device list and tty class of the test's own: by-id links to device nodes (plain files), each
// tty's device link into a USB device tree whose product name sits some levels above it.
class UsbSerialDevicesTest : public ::testing::Test {
protected:
    fs::path root() const { return m_dir.path(); }
    SysfsUsbSerialDevices list() const
    {
        return SysfsUsbSerialDevices((root() / "by-id").string(), (root() / "class").string());
    }

    // The tty's node listed under linkName; its USB device has the product name `levelsUp` folders
    // above the tty's device folder (none when product is empty).
    std::string addDevice(const std::string& tty, const std::string& linkName, const std::string& product, int levelsUp)
    {
        fs::create_directories(root() / "by-id");
        fs::create_directories(root() / "dev");
        const fs::path node = root() / "dev" / tty;
        std::ofstream(node).put('\n');
        fs::create_symlink(node, root() / "by-id" / linkName);
        const fs::path usbDevice = root() / "usb" / tty;
        fs::path device = usbDevice;
        for (int i = 0; i < levelsUp; ++i)
            device /= "level" + std::to_string(i);
        fs::create_directories(device);
        if (!product.empty())
            std::ofstream(usbDevice / "product") << product << "\n";
        fs::create_directories(root() / "class" / tty);
        fs::create_directory_symlink(device, root() / "class" / tty / "device");
        return fs::canonical(node).string();
    }

private:
    testsupport::TempDir m_dir{"usbserial"};
};

TEST_F(UsbSerialDevicesTest, ListsEntriesInNameOrderWithTheirProductNames)
{
    const std::string b = addDevice("ttyUSB1", "usb-b-port0", "kestralunion virtual interface", 1);
    const std::string a = addDevice("ttyUSB0", "usb-a-port0", "GOX Z512 Controller", 0);
    const std::string c = addDevice("ttyUSB2", "usb-c-port0", "FT232R USB UART", 2);
    const std::string d = addDevice("ttyUSB3", "usb-d-port0", "too far up", 3);
    const std::string e = addDevice("ttyUSB4", "usb-e-port0", "", 0);
    fs::create_symlink(root() / "dev" / "gone", root() / "by-id" / "usb-f-port0");

    const std::vector<UsbSerialDevice> devices = list().devices();
    ASSERT_EQ(devices.size(), 6u);
    const UsbSerialDevice want[] = {
        {a, "GOX Z512 Controller"},
        {b, "kestralunion virtual interface"},
        {c, "FT232R USB UART"},
        {d, ""},
        {e, ""},
        {"", ""},
    };
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(devices[i].devicePath, want[i].devicePath);
        EXPECT_EQ(devices[i].productName, want[i].productName);
    }
}

TEST_F(UsbSerialDevicesTest, NoListFolderGivesNothing) { EXPECT_TRUE(list().devices().empty()); }

} // namespace
} // namespace platform::usbserial
