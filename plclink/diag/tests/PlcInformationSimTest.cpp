// What the information window learns of simulated controllers of each persona.
#include "plclink/diag/controller/PlcInformation.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/TestLink.h"

namespace plclink::test {
namespace {

using sim::controller::AreaCode;

// Runs FillPlcInformation against a simulated controller and compares the texts it returns for
// runtime system, bootloader and application. The fixture's fill sets up a controller with a
// loaded, running application and reads it in one call; tests that need another state start the
// controller themselves, change the model and then read. That order matters: start first, then the
// model, then the read, since the result is a snapshot. The global service mode also shapes the
// result. The link type is the test parameter, and a derived fixture adds a prepared system data
// block.
class PlcInformationSimTest : public DiagnosisOnSim {
protected:
    // A controller of the persona running an application (none for a bootloader persona's name).
    PlcInformation fill(int variant, const std::string& name = "", bool serviceMode = false)
    {
        auto config = variantConfig(variant);
        config.name = name;
        start(config);
        model().loadApplication(sim::controller::Bytes(256, 0x5A));
        model().setRunning(true);
        // Must be set before the read below: with it on, the target id is filled in, and with it
        // off the field stays empty.
        gServiceMode = serviceMode;
        return FillPlcInformation(TestLink());
    }
    // Fills up to 15 characters with NULs, which std::string counts when comparing: "BOOTLD B1.00"
    // has 12 characters and gets 3. The text must not be longer than 15, as the unsigned
    // subtraction would wrap to a huge length.
    static std::string padded(const std::string& text) { return text + std::string(15 - text.size(), '\0'); }
};

TEST_P(PlcInformationSimTest, Variant2RuntimeSystemWithItsBootloaderFromMemory)
{
    const PlcInformation info = fill(2, "", true);
    // ASSERT rather than EXPECT: without an identity the comparisons below would just add a long
    // list of follow-up failures.
    ASSERT_TRUE(info.identityRead);
    EXPECT_TRUE(info.runtimeSystemRuns);
    EXPECT_FALSE(info.bootloaderRuns);
    EXPECT_EQ(info.txt_lzs_firmwarename, "SIM167 C167 Sim");
    EXPECT_EQ(info.txt_lzs_vendor, "Qelvard");
    // Expected with its NUL padding here, while the test of the running bootloader below expects
    // the same name without it.
    EXPECT_EQ(info.txt_boot_firmware, padded("BOOTLD B1.00"));
    EXPECT_EQ(info.txt_boot_hardware, padded("SIM-BOARD 167"));
    EXPECT_EQ(info.txt_boot_vendor, "Not available");
    EXPECT_EQ(info.txt_boot_serialnr, "");
    // The id is shown in decimal: 0x12345678 reads "305419896".
    EXPECT_EQ(info.txt_lzs_target_id, std::to_string(0x12345678));
    EXPECT_EQ(info.txt_lzs_status, "Activ");
    EXPECT_EQ(info.txt_appl_status, "Running");
    EXPECT_EQ(info.txt_appl_cycletime, "4.0ms (max. 4.5ms)") << "the worst cycle is no shorter than the cycle";
    EXPECT_EQ(info.txt_boot_crc.size(), 4u); // CRC words of 2 bytes
    EXPECT_EQ(info.txt_lzs_crc.size(), 4u);
    EXPECT_EQ(info.txt_appl_crc.size(), 4u);
    EXPECT_EQ(info.txt_appl_userid, gUserIdentity);
    EXPECT_EQ(info.txt_comm_protocol, "V2.3  C167");
    EXPECT_FALSE(info.txt_comm_id.empty());
    // Rules out texts such as "Not available" without fixing the id itself.
    EXPECT_EQ(info.txt_comm_id.find("Not"), std::string::npos);
    // The one part of the result that depends on the test parameter: a USB link has no baud rate
    // to show, so a dash stands there.
    if (GetParam() == Link::Rs232) {
        EXPECT_EQ(info.txt_comm_interface, "RS232");
        EXPECT_EQ(info.txt_comm_baudrate, "115200");
    } else {
        EXPECT_EQ(info.txt_comm_interface, "USB");
        EXPECT_EQ(info.txt_comm_baudrate, "-");
    }
}

TEST_P(PlcInformationSimTest, Variant2BootloaderFillsOnlyTheBootloaderFrame)
{
    // The name selects the bootloader persona. fill still loads an application and sets it
    // running, so the fields below must stay "Not available" although the model has one.
    const PlcInformation info = fill(2, "BOOTLD B1.00");
    ASSERT_TRUE(info.bootloaderRuns);
    EXPECT_EQ(info.txt_boot_firmware, "BOOTLD B1.00");
    EXPECT_EQ(info.txt_boot_vendor, "Qelvard");
    for (const std::string* field :
         {&info.txt_lzs_firmwarename, &info.txt_lzs_firmwareversion, &info.txt_lzs_vendor, &info.txt_appl_userid,
          &info.txt_appl_cycletime, &info.txt_lzs_crc, &info.txt_appl_crc, &info.txt_lzs_status, &info.txt_appl_status})
        EXPECT_EQ(*field, "Not available");
    // The bootloader's own checksum is still read, unlike the two others checked above.
    EXPECT_EQ(info.txt_boot_crc.size(), 4u);
    EXPECT_EQ(info.txt_lzs_target_id, "");
}

TEST_P(PlcInformationSimTest, AStoppedApplicationHasNoCycleTime)
{
    auto config = variantConfig(2);
    start(config);
    model().loadApplication(sim::controller::Bytes(256, 0x5A));
    model().setRunning(true);
    // Started first and then stopped, so the model has been running before the read; the cycle
    // time must still not be shown.
    model().setRunning(false);
    const PlcInformation info = FillPlcInformation(TestLink());
    EXPECT_EQ(info.txt_appl_status, "Not Running");
    EXPECT_EQ(info.txt_appl_cycletime, "Not available");
    EXPECT_EQ(info.txt_lzs_status, "Activ") << "the controller's own word";
}

TEST_P(PlcInformationSimTest, RuntimeSystemWithoutApplication)
{
    auto config = variantConfig(2);
    start(config);
    // Comes after start, which sets up the model, and before the read.
    model().clearApplication();
    const PlcInformation info = FillPlcInformation(TestLink());
    EXPECT_EQ(info.txt_appl_status, "Not available");
    // Differs from the stopped application, whose cycle time reads "Not available": this text
    // tells the user that nothing is loaded.
    EXPECT_EQ(info.txt_appl_cycletime, "No Application");
    EXPECT_EQ(info.txt_appl_crc, "Not available");
    EXPECT_EQ(info.txt_appl_userid, "Not available");
    EXPECT_EQ(info.txt_lzs_target_id, ""); // service mode off
}

TEST_P(PlcInformationSimTest, Variant3RuntimeSystemShowsEightDigitChecksums)
{
    const PlcInformation info = fill(3);
    ASSERT_TRUE(info.runtimeSystemRuns);
    // In variant 2 the running runtime system does yield the bootloader's name from memory; here
    // the field stays unavailable, while the hardware and serial number are filled.
    EXPECT_EQ(info.txt_boot_firmware, "Not available");
    EXPECT_EQ(info.txt_boot_hardware, "SIMTC3 Tricore Sim");
    EXPECT_FALSE(info.txt_boot_serialnr.empty());
    // Eight hex digits are a checksum of four bytes, against four digits in variant 2.
    EXPECT_EQ(info.txt_boot_crc.size(), 8u);
    EXPECT_EQ(info.txt_lzs_crc.size(), 8u);
    EXPECT_EQ(info.txt_appl_crc.size(), 8u);
    EXPECT_EQ(info.txt_comm_protocol, "V2.3  Tricore");
}

class PlcInformationSystemBlockTest : public PlcInformationSimTest {
protected:
    // Needs a started controller, because it writes into the model's RAM at the address given by
    // the layout. It returns void because googletest's ASSERT macros compile in void functions
    // alone.
    void writeSystemData()
    {
        // Offsets the reader relies on: 20 to 23 for the runtime system's checksum, 28 to 31 for
        // the application's, 37 and 38 for their loaded flags. The rest stays zero.
        sim::controller::Bytes block(64, 0);
        const std::uint8_t rts[] = {0xDE, 0xAD, 0xBE, 0xEF}, appl[] = {0x01, 0x02, 0x03, 0x04};
        std::copy(std::begin(rts), std::end(rts), block.begin() + 20);
        std::copy(std::begin(appl), std::end(appl), block.begin() + 28);
        // The two flags differ on purpose in value, so swapped offsets would show: 1 reads
        // "Loaded" and 0 reads "Not loaded".
        block[37] = 1;
        block[38] = 0;
        ASSERT_TRUE(model().writeMemory(AreaCode::RamData, layout().systemDataAddress, block));
    }
};

TEST_P(PlcInformationSystemBlockTest, Variant3BootloaderTakesChecksumsAndStatesFromTheSystemDataBlock)
{
    auto config = variantConfig(3);
    config.name = "BOOTLD T1.00";
    start(config);
    // Has to sit between start and the read, or the block would not be there when the information
    // is collected.
    writeSystemData();
    const PlcInformation info = FillPlcInformation(TestLink());
    ASSERT_TRUE(info.bootloaderRuns);
    // The bytes appear in memory order, DE AD BE EF as "DEADBEEF"; reading them as a little-endian
    // number would print "EFBEADDE".
    EXPECT_EQ(info.txt_lzs_crc, "DEADBEEF");
    EXPECT_EQ(info.txt_appl_crc, "01020304");
    EXPECT_EQ(info.txt_lzs_status, "Loaded");
    EXPECT_EQ(info.txt_appl_status, "Not loaded");
    EXPECT_EQ(info.txt_appl_cycletime, "Not available");
    EXPECT_EQ(info.txt_boot_crc.size(), 8u);
    EXPECT_FALSE(info.txt_boot_serialnr.empty());
}

// A map without a system data address: no read at address 0, whose refusal would have cut the
// status, checksum and download-id reads short.
TEST_P(PlcInformationSystemBlockTest, Variant3BootloaderWithoutSystemDataAddressReadsNoBlock)
{
    auto config = variantConfig(3);
    config.name = "BOOTLD T1.00";
    start(config);
    // Works on a copy of the layout, so the change takes effect only once it is handed to the
    // model, which must happen before the read.
    auto map = layout();
    map.systemDataAddress = 0;
    model().setMemoryLayout(map);
    const PlcInformation info = FillPlcInformation(TestLink());
    ASSERT_TRUE(info.bootloaderRuns);
    EXPECT_EQ(info.txt_lzs_crc, "");
    EXPECT_EQ(info.txt_lzs_status, "");
    // This and the next two checks show that the later reads still went through without the block.
    EXPECT_EQ(info.txt_boot_crc.size(), 8u);
    EXPECT_EQ(info.txt_appl_cycletime, "Not available");
    EXPECT_NE(info.txt_comm_id, "Not available");
    // Bytes 2 to 5 of such a request hold the address. Comparing them with four zero bytes works
    // in either byte order.
    for (const ByteArray& request : requestsWithCode(210 + 30))
        EXPECT_NE(ByteArray(request.begin() + 2, request.begin() + 6), ByteArray(4, 0));
}

TEST_P(PlcInformationSimTest, AnUnreadableIdentityWarnsAndShowsNothing)
{
    start(variantConfig(2));
    // The controller was started first, so the link is set up and the identity request then finds
    // nobody to answer it.
    m_sim->stop();
    const PlcInformation info = FillPlcInformation(TestLink());
    EXPECT_FALSE(info.identityRead);
    // The last box is the one raised by this read; the function still returns a result instead of
    // ending the test with an error.
    EXPECT_EQ(window.boxes.back(), "Communication Error");
    EXPECT_EQ(info.txt_comm_id, "Not available");
    EXPECT_EQ(info.txt_lzs_firmwarename, "");
}

// Each test of this suite runs twice, once per link, and linkName supplies the suffix that tells
// the two apart in the report.
INSTANTIATE_TEST_SUITE_P(Links, PlcInformationSimTest, testing::Values(Link::Rs232, Link::Usb), linkName);
// The derived fixture forms a suite of its own and needs its own instantiation. The tests written
// for the base fixture are not repeated under it.
INSTANTIATE_TEST_SUITE_P(Links, PlcInformationSystemBlockTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
