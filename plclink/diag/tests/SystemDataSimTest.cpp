// The system data fields from a simulated controller's two blocks.
#include "plclink/diag/controller/SystemData.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/TestLink.h"

#include <map>

namespace plclink::test {
namespace {

using sim::controller::AreaCode;
using Fields = std::map<std::string, std::string>;

// Texts under the same caption are joined, so an empty result for a repeated caption proves that
// each of its fields is empty.
Fields byCaption(const std::vector<SystemDataField>& fields)
{
    Fields found;
    for (const auto& [caption, text] : fields)
        found[caption] += text;
    return found;
}

class SystemDataSimTest : public DiagnosisOnSim {
protected:
    // Fills both blocks in the simulator's memory and then connects. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void startWith(const std::string& name, bool withCrc)
    {
        auto config = variantConfig(3);
        config.name = name;
        start(config);
        SetWithCrc(withCrc);
        sim::controller::Bytes system(128, 0);
        // The two checksums are shown in the order of their bytes, 11 22 33 44 as 11223344. The
        // length after them has its low byte first, so 00 10 00 00 is 1000h.
        const std::uint8_t head[] = {0x11, 0x22, 0x33, 0x44, 0xA1, 0xA2, 0xA3, 0xA4, 0x00, 0x10, 0x00, 0x00};
        std::copy(std::begin(head), std::end(head), system.begin());
        system[24] = 0x34; // RtsLen 1234h
        system[25] = 0x12;
        // Three loaded flags and the controller status. The 2 must read as TRUE just like the 1,
        // and a status of 0 is RUNNING.
        system[36] = 1;
        system[37] = 0;
        system[38] = 2;
        system[39] = 0;
        ASSERT_TRUE(model().writeMemory(AreaCode::RamData, layout().systemDataAddress, system));
        sim::controller::Bytes comm(128, 0);
        // Low byte first: E100h is 57600.
        comm[4] = 0x00; // 57600
        comm[5] = 0xE1;
        comm[8] = 8;
        comm[9] = 'N';
        comm[10] = 1;
        // Each row is the download id, the extended mode flag and the baud rate as a signed 16-bit
        // word, low byte first: E8 03 is 1000, and 00 80 is 8000h, shown as -32768.
        const std::uint8_t channels[4][4] = {
            {32, 1, 0xE8, 0x03}, {33, 0, 0x00, 0x80}, {34, 1, 125, 0}, {35, 1, 250, 0}};
        // The four channels take bytes 12 to 27, four bytes each.
        for (std::size_t c = 0; c < 4; ++c)
            std::copy(std::begin(channels[c]), std::end(channels[c]), comm.begin() + 12 + 4 * static_cast<long>(c));
        // The application fields are numbers with the low byte first, unlike the checksums of the
        // other block: EF BE is shown as BEEF. They are printed in hexadecimal without leading
        // zeros, so 0Fh is F.
        comm[60] = 0xEF;
        comm[61] = 0xBE;
        comm[64] = 0x10;
        comm[68] = 0x01;
        comm[76] = 0x0F;
        ASSERT_TRUE(model().writeMemory(AreaCode::RamData, layout().commSettingsAddress, comm));
        connect();
    }
};

TEST_P(SystemDataSimTest, BothBlocksFieldByField)
{
    startWith("QM9 Safety", true);
    const SystemDataFields fields = FillSystemData(TestLink());
    EXPECT_FALSE(gBusy);
    ASSERT_TRUE(fields.anyBlockRead);
    const Fields basics = byCaption(fields.basics);
    EXPECT_EQ(basics.at("SaveCRC"), "11223344");
    EXPECT_EQ(basics.at("StartUpperCRC"), "A1A2A3A4");
    EXPECT_EQ(basics.at("StartUpperLen"), "1000");
    EXPECT_EQ(basics.at("RtsLen"), "1234");
    EXPECT_EQ(basics.at("BootLoaderLen"), "0");
    EXPECT_EQ(basics.at("BootLoaderLoaded"), "TRUE");
    EXPECT_EQ(basics.at("RtsLoaded"), "FALSE");
    EXPECT_EQ(basics.at("CoDeSysProgramLoaded"), "TRUE");
    EXPECT_EQ(basics.at("ControllerStatus"), "RUNNING");
    EXPECT_EQ(basics.at("ApplRamCRC"), "BEEF");
    EXPECT_EQ(basics.at("ApplRamLen"), "10");
    EXPECT_EQ(basics.at("ApplTable1CRC"), "1");
    EXPECT_EQ(basics.at("ApplTable2CRC"), "F");
    // Whole maps are compared here and for CAN, so an additional or missing caption fails as well.
    EXPECT_EQ(byCaption(fields.rs232), (Fields{{"RSBaudrate", "57600"}, {"RSFormat", "8 N1"}}));
    EXPECT_EQ(byCaption(fields.can), (Fields{{"Can1DownloadId", "32"},
                                             {"Can1ExtendedMode", "TRUE"},
                                             {"Can1Baudrate", "1000K"},
                                             {"Can2DownloadId", "33"},
                                             {"Can2ExtendedMode", "FALSE"},
                                             {"Can2Baudrate", "-32768K"},
                                             {"Can3DownloadId", "34"},
                                             {"Can3ExtendedMode", "TRUE"},
                                             {"Can3Baudrate", "125K"},
                                             {"Can4DownloadId", "35"},
                                             {"Can4ExtendedMode", "TRUE"},
                                             {"Can4Baudrate", "250K"}}));
}

TEST_P(SystemDataSimTest, ApplicationFieldsAreUnusedUnlessASafetyControllerIsCheckedWithCrc)
{
    // Each pair meets one half of the condition: a safety controller without the CRC setting, and
    // another controller with it. Neither may show the application fields.
    for (const auto& [name, withCrc] : {std::pair{"QM9 Safety", false}, std::pair{"SIMTC3 Tricore Sim", true}}) {
        startWith(name, withCrc);
        const SystemDataFields fields = FillSystemData(TestLink());
        const Fields basics = byCaption(fields.basics);
        EXPECT_EQ(basics.count("ApplRamCRC"), 0u) << name;
        EXPECT_EQ(basics.at("Unused"), "") << name;
        // The four application fields keep their places in the list under the caption Unused,
        // which the map alone cannot show because it merges them.
        EXPECT_EQ(std::count_if(fields.basics.begin(), fields.basics.end(),
                                [](const SystemDataField& f) { return f.first == "Unused"; }),
                  4)
            << name;
    }
}

TEST_P(SystemDataSimTest, AMissingAddressLeavesItsBlockEmpty)
{
    startWith("SIMTC3 Tricore Sim", true);
    auto map = layout();
    // An address of 0 leaves out just this block; the system data must still be read.
    map.commSettingsAddress = 0;
    model().setMemoryLayout(map);
    SystemDataFields fields = FillSystemData(TestLink());
    EXPECT_TRUE(fields.anyBlockRead);
    EXPECT_EQ(byCaption(fields.basics).at("SaveCRC"), "11223344");
    // The caption stays in the list with an empty text. That differs from a block that was read
    // but is too short, which gives 0K.
    EXPECT_EQ(byCaption(fields.can).at("Can1Baudrate"), "");
    EXPECT_EQ(byCaption(fields.rs232).at("RSFormat"), "");

    map.systemDataAddress = 0;
    model().setMemoryLayout(map);
    // The reading above has already taken over a map; without this the second one could go on
    // using the former system data address.
    gMemoryMapValid = false;
    fields = FillSystemData(TestLink());
    EXPECT_FALSE(fields.anyBlockRead);
    EXPECT_EQ(byCaption(fields.basics).at("SaveCRC"), "");
}

TEST_P(SystemDataSimTest, ShortAnswersReadAsZero)
{
    // The blocks are passed in directly, so no simulator is started. One byte AB becomes the top
    // byte of the checksum, and the status byte at 39 is absent and counts as 0. The 20 bytes of
    // settings end after the second CAN channel, so the fourth reads as zero.
    const SystemDataFields fields = SystemDataFromBlocks(ByteArray{0xAB}, ByteArray(20, 0), true);
    const Fields basics = byCaption(fields.basics);
    EXPECT_EQ(basics.at("SaveCRC"), "AB000000");
    EXPECT_EQ(basics.at("ControllerStatus"), "RUNNING");
    EXPECT_EQ(basics.at("ApplTable2CRC"), "0");
    EXPECT_EQ(byCaption(fields.can).at("Can4Baudrate"), "0K");
}

INSTANTIATE_TEST_SUITE_P(Links, SystemDataSimTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
