// The controller's answers, request by request, against its memory model.
#include "sim/controller/services/ControllerModel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace sim::controller {
namespace {

ControllerConfig configOf(int variant, std::string password = {})
{
    ControllerConfig c;
    c.variant = variant;
    c.password = std::move(password);
    return c;
}

// An absent answer becomes an empty buffer; tests that need to tell the two apart call
// handleRequest themselves.
Bytes ask(ControllerModel& model, const Bytes& request)
{
    const auto reply = model.handleRequest(request, Channel::Serial);
    return reply.response.value_or(Bytes{});
}

std::uint16_t statusOf(const Bytes& response) { return static_cast<std::uint16_t>(le16At(response, 0)); }

Bytes word(int code) { return {static_cast<std::uint8_t>(code), 0}; }

// Works on its own copy of head. The 32-bit fields go in before the 16-bit ones, which gives the
// address, length, area order of the memory requests.
Bytes with(Bytes head, std::initializer_list<std::uint32_t> le32s, std::initializer_list<std::uint16_t> le16s = {})
{
    for (const auto v : le32s)
        putLe32(head, v);
    for (const auto v : le16s)
        putLe16(head, v);
    return head;
}

std::string textAt(const Bytes& b, std::size_t from, std::size_t count)
{
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(from),
                       b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(ServicesTest, LoginAnswerCarriesTheVariantsIdentityLayout)
{
    ControllerModel v1(configOf(1));
    const Bytes a1 = ask(v1, {1});
    EXPECT_EQ(a1.size(), 17u);
    EXPECT_EQ(textAt(a1, 2, 13), "VPX-SIM V2.10");

    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        ControllerModel model(configOf(variant));
        const Bytes a = ask(model, {1});
        // The size must hold before the fixed offsets below are read. They count from 0 with the
        // status included, so index 58 is character 59; the three text fields are 32 bytes each
        // and end at 154.
        ASSERT_EQ(a.size(), 154u);
        EXPECT_EQ(a[56] == 5, variant == 3);
        EXPECT_EQ(textAt(a, 58, 6), variant == 3 ? "SIMTC3" : "SIM167"); // name: characters 59-90
        EXPECT_EQ(textAt(a, 90, 8), "V2.3.9.1");                         // version: 91-122
        EXPECT_EQ(textAt(a, 122, 7), "Qelvard");                         // vendor: 123-154
    }
}

TEST(ServicesTest, UnknownServicesAndForeignServiceCodesAnswer50)
{
    ControllerModel v3(configOf(3));
    EXPECT_EQ(statusOf(ask(v3, {200})), 50); // variant 3 takes its maker codes 30 higher
    // 230 is variant 2's service 200 moved up by 30, and its answer has the same size.
    EXPECT_EQ(ask(v3, {230}).size(), 8u);
    EXPECT_EQ(statusOf(ask(v3, {99})), 50);
    EXPECT_EQ(statusOf(ask(v3, {})), 50);
    ControllerModel v2(configOf(2));
    EXPECT_EQ(statusOf(ask(v2, word(203 /* variant-1 Dump */))), 50);
    EXPECT_EQ(statusOf(ask(v2, {220})), 50);
}

TEST(ServicesTest, RunStateFollowsStartStopAndTheApplication)
{
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        ControllerModel model(configOf(variant));
        // The state byte for a controller without an application differs: 3 in variant 1, 5 in
        // variants 2 and 3.
        const std::uint8_t noApplication = variant == 1 ? 3 : 5;
        EXPECT_EQ(ask(model, {16}), (Bytes{0, 0, noApplication}));
        // A loaded application is stopped (1) until service 3 starts it (0); service 4 stops it
        // again.
        model.loadApplication(Bytes(300, 0x11));
        EXPECT_EQ(ask(model, {16}), (Bytes{0, 0, 1}));
        ask(model, {3});
        EXPECT_EQ(ask(model, {16}), (Bytes{0, 0, 0}));
        ask(model, {4});
        EXPECT_EQ(ask(model, {16}), (Bytes{0, 0, 1}));
        EXPECT_EQ(ask(model, {17}), (Bytes{0, 0, 0x11, 0x47, 0, 0}));
        ask(model, {19, 2}); // the hard reset erases the application
        EXPECT_EQ(ask(model, {16}), (Bytes{0, 0, noApplication}));
        EXPECT_EQ(statusOf(ask(model, {19, 3})), 50);
    }
}

TEST(ServicesTest, CycleTimeIdentityAndUserIdentity)
{
    ControllerModel model(configOf(2));
    EXPECT_EQ(ask(model, {200}), (Bytes{0, 0, 0x94, 0x11, 0, 0, 250, 0})); // worst 4500 us, 250 cycles a second
    const Bytes identity = ask(model, {201});
    ASSERT_EQ(identity.size(), 66u);
    EXPECT_EQ(textAt(identity, 2, 15), "SIM167 C167 Sim");
    EXPECT_EQ(textAt(ask(model, {217}), 2, 19), "SimApplication V1.0");
    // Service 205 enters the bootloader, which shows in the next login's name field, and 219
    // brings the normal identity back.
    ask(model, {205});
    EXPECT_EQ(textAt(ask(model, {1}), 58, 12), "BOOTLD B1.00");
    EXPECT_EQ(ask(model, {1})[90], 0); // the bootloader has no version field
    ask(model, {219});
    EXPECT_EQ(textAt(ask(model, {1}), 58, 6), "SIM167");
}

// Pinned to the same vectors as PlcLink's transform: each answer gives the id 0x12345678 there.
TEST(ServicesTest, TargetIdAnswerFollowsTheChallenge)
{
    ControllerModel model(configOf(2));
    // Both answers hide the same fixed mix of id and constants. For byte 0, taking out the last
    // two challenge bytes gives 0x86 ^ 0x96 ^ 0xE1 = 0xF1 here and 0xF6 ^ 0x03 ^ 0x04 = 0xF1
    // below.
    EXPECT_EQ(ask(model, {66, 0x5A, 0x3C, 0x96, 0xE1, 2, 0, 0, 0}), (Bytes{0x86, 0xE4, 0x05, 0x56}));
    EXPECT_EQ(ask(model, {66, 1, 2, 3, 4, 2, 0, 0, 0}), (Bytes{0xF6, 0x5A, 0x60, 0xFD}));
    EXPECT_EQ(statusOf(ask(model, {66, 1, 2, 3, 4})), 50) << "a request of another length";
}

TEST(ServicesTest, DownloadIdCommandTexts)
{
    const Bytes get = [] {
        Bytes r{0x92, 0x00, 0, 0, 0};
        putText(r, "GetDownloadId");
        r.push_back(0);
        return r;
    }();
    ControllerModel v3(configOf(3));
    const Bytes a3 = ask(v3, get);
    // The text starts at byte 7. Variant 3's label is 21 characters, so the number follows a
    // separator at byte 29; variant 2's label is two shorter and puts it at 27.
    EXPECT_EQ(textAt(a3, 7, 21), "Actual Download-ID 1:");
    EXPECT_EQ(textAt(a3, 29, 2), "32");
    ControllerModel v2(configOf(2));
    const Bytes a2 = ask(v2, get);
    EXPECT_EQ(textAt(a2, 7, 19), "Actual Download-ID:");
    EXPECT_EQ(textAt(a2, 27, 2), "32");

    Bytes set{0x92, 0x00, 0, 0, 0};
    putText(set, "SetDownloadId 12");
    set.push_back(0);
    // The answer already names the new id 12, while the node goes on as 32.
    EXPECT_EQ(textAt(ask(v2, set), 27, 2), "12");
    EXPECT_EQ(v2.nodeId(), 32); // the new node counts from the next reset
    ask(v2, {19});
    v2.endOfExchange();
    EXPECT_EQ(v2.nodeId(), 12);
    // The CAN id is 0x600 plus the node id: 0x600 + 12 = 0x60C.
    EXPECT_EQ(v2.canIdToController(), 0x60Cu);

    ControllerModel v1(configOf(1));
    // Called directly, because ask would turn the missing answer into an empty one.
    EXPECT_FALSE(v1.handleRequest({202, 227}, Channel::Serial).response); // Assign Modul Identifier: no answer
    ask(v1, {19});
    v1.endOfExchange();
    EXPECT_EQ(v1.nodeId(), 5);
    EXPECT_EQ(v1.canIdToController(), 227u);
}

TEST(ServicesTest, PasswordGuardsMemoryServicesUntilAccepted)
{
    struct Case {
        int variant;
        Bytes right;
        Bytes wrong;
    };
    // In variant 2 the length is 2 + 6 = 8, and the three padded words take the 16-bit register
    // through 0x6261 and 0xA0A1 to 0xAE06. In variant 3 the length is 4 + 8 = 12; the first word
    // shifted left, with parity 0, is 0xC8C6C4C2, and ^ 0xFFFFFF65 gives 0x37393BA7. The wrong
    // requests differ in one byte, variant 2's in the signature and variant 3's in the text, so a
    // mismatch on either side must be refused.
    const Case cases[] = {
        {1, {212, 0, 0xD2, 0x04}, {212, 0, 0xD3, 0x04}}, // "1234" as the number 1234
        // "abcde" padded with 0xFF to whole words, length = word size + padded count, signature word.
        {2,
         {212, 0, 8, 0, 0x06, 0xAE, 'a', 'b', 'c', 'd', 'e', 0xFF},
         {212, 0, 8, 0, 0x07, 0xAE, 'a', 'b', 'c', 'd', 'e', 0xFF}},
        {3,
         {242, 0, 12, 0, 0, 0, 0xA7, 0x3B, 0x39, 0x37, 'a', 'b', 'c', 'd', 'e', 0xFF, 0xFF, 0xFF},
         {242, 0, 12, 0, 0, 0, 0xA7, 0x3B, 0x39, 0x37, 'a', 'b', 'c', 'd', 'X', 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ControllerModel model(configOf(c.variant, c.variant == 1 ? "1234" : "abcde"));
        const int offset = c.variant == 3 ? 30 : 0;
        // A 4-byte RAM read serves as the probe: 112 while locked, 2 status bytes and 4 data bytes
        // once open.
        const Bytes read = with(word(210 + offset), {model.memoryLayout().ram.base}, {4, 5});
        EXPECT_EQ(statusOf(ask(model, read)), 112);
        EXPECT_EQ(statusOf(ask(model, c.wrong)), 112);
        EXPECT_EQ(statusOf(ask(model, read)), 112);
        EXPECT_EQ(statusOf(ask(model, c.right)), 0);
        EXPECT_EQ(ask(model, read).size(), 6u);
        ask(model, {2}); // a new session needs the password again
        EXPECT_EQ(statusOf(ask(model, read)), 112);
    }
    ControllerModel open(configOf(3));
    EXPECT_EQ(statusOf(ask(open, cases[2].right)), 50); // no password: the service is not offered
}

TEST(ServicesTest, MemoryMapAtEveryLengthTheReaderDistinguishes)
{
    ControllerModel v2(configOf(2));
    const MemoryLayout m = v2.memoryLayout();
    const Bytes map = ask(v2, {211});
    // 2 status bytes and 128 bytes of fields; the offsets below include the status.
    ASSERT_EQ(map.size(), 130u);
    EXPECT_EQ(le32At(map, 2), m.boot.base);
    EXPECT_EQ(le32At(map, 14), m.userProgram.base);
    EXPECT_EQ(le32At(map, 50), 0u);
    EXPECT_EQ(le32At(map, 58), m.varRetain.base);
    EXPECT_EQ(le32At(map, 74), m.fileFlash.base);
    EXPECT_EQ(le32At(map, 82), m.statisticAddress);
    // The lengths except 123 end on a boundary of the 4-byte fields; 123 leaves a single byte of
    // the last one.
    for (const std::size_t length : {2u, 66u, 70u, 74u, 82u, 86u, 123u}) {
        v2.setMapResponseLength(length);
        EXPECT_EQ(ask(v2, {211}).size(), length);
    }

    ControllerModel v3(configOf(3));
    const MemoryLayout t = v3.memoryLayout();
    const Bytes map3 = ask(v3, {241});
    EXPECT_EQ(le32At(map3, 50), t.memoryRetain.base);
    EXPECT_EQ(le32At(map3, 82), t.runtimeSystem.size);
    EXPECT_EQ(le32At(map3, 86), t.systemDataAddress);
    EXPECT_EQ(le32At(map3, 110), t.systemLogAddress);
    EXPECT_EQ(le32At(map3, 118), t.eepromSize);
    EXPECT_EQ(le32At(map3, 126), t.plcParameter.size);
    // The derived sizes the PC computes from the map agree with the controller's own areas.
    EXPECT_EQ(t.runtimeSystem.base - t.userProgram.base, t.userProgram.size);
    // In variant 2 the run-time system lies below the user program, in variant 3 above it. A size
    // is the distance to the next area, so moving one base in the layout means adjusting its
    // neighbour's size.
    EXPECT_EQ(m.userProgram.base - m.runtimeSystem.base, m.runtimeSystem.size);
    EXPECT_EQ(std::min(m.userFlash.base, m.ram.base) - m.userProgram.base, m.userProgram.size);
}

TEST(ServicesTest, DownloadAndUploadDataRoundTripInEveryArea)
{
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        ControllerModel model(configOf(variant));
        const MemoryLayout m = model.memoryLayout();
        const int offset = variant == 3 ? 30 : 0;
        struct Target {
            std::uint16_t area;
            std::uint32_t address;
        };
        // Area 4 is the EEPROM, addressed from its own start and not from the map. The targets in
        // areas 7 and 8 keep off the first byte, since a write there erases a flash area.
        const Target targets[] = {{5, m.ram.base + 0x100},
                                  {6, m.data.base},
                                  {4, 0x10},
                                  {8, m.fileFlash.base + 8},
                                  {7, m.dataFlash.base + 0x20}};
        for (const Target& t : targets) {
            const Bytes data{1, 2, 3, 4, 5, 6, 7};
            Bytes write = with(word(209 + offset), {t.address}, {7, t.area});
            write.insert(write.end(), data.begin(), data.end());
            EXPECT_EQ(ask(model, write), (Bytes{0, 0}));
            const Bytes read = ask(model, with(word(210 + offset), {t.address}, {7, t.area}));
            EXPECT_EQ(read, (Bytes{0, 0, 1, 2, 3, 4, 5, 6, 7}));
        }
        EXPECT_EQ(model.readMemory(AreaCode::Eeprom, 0x10, 2), (Bytes{1, 2}));
        // Outside the map, a length field that disagrees, and over 255 bytes: refused.
        EXPECT_EQ(statusOf(ask(model, with(word(210 + offset), {0x7FFFFFF0}, {4, 5}))), 50);
        EXPECT_EQ(statusOf(ask(model, with(word(209 + offset), {m.ram.base}, {3, 5}))), 50);
        EXPECT_EQ(statusOf(ask(model, with(word(210 + offset), {m.ram.base}, {256, 5}))), 50);
        // 255 is the largest read: with the status it makes 257 bytes.
        EXPECT_EQ(ask(model, with(word(210 + offset), {m.ram.base}, {255, 5})).size(), 257u);
    }
}

TEST(ServicesTest, AreaCodesTheVariantDoesNotKnowAreRefused)
{
    struct Case {
        int variant;
        std::uint16_t area;
        bool known;
    };
    const Case cases[] = {{2, 10, false}, {2, 11, false}, {2, 9, false}, {2, 3, true},
                          {3, 10, true},  {1, 11, true},  {3, 13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant * 100 + c.area);
        ControllerModel model(configOf(c.variant));
        const int offset = c.variant == 3 ? 30 : 0;
        // The address is mapped RAM in each case, so a refusal comes from the area code alone.
        const std::uint32_t address = model.memoryLayout().ram.base;
        EXPECT_EQ(statusOf(ask(model, with(word(210 + offset), {address}, {2, c.area}))), c.known ? 0 : 50);
    }
}

TEST(ServicesTest, WritingTheFirstByteOfAFlashAreaErasesIt)
{
    ControllerModel model(configOf(2));
    const AreaRange flash = model.memoryLayout().dataFlash;
    model.writeMemory(AreaCode::DataFlash, flash.base + 0x100, {0x12, 0x34});
    // A write one byte past the start does not erase, so the 0x12 seeded through the model
    // survives.
    Bytes second = with(word(209), {flash.base + 1}, {1, 7});
    second.push_back(0x55);
    ask(model, second);
    EXPECT_EQ(model.readMemory(AreaCode::DataFlash, flash.base + 0x100, 1), Bytes{0x12});
    Bytes first = with(word(209), {flash.base}, {1, 7});
    first.push_back(0xAB);
    ask(model, first);
    // The erase comes before the byte is stored: 0xAB stands, and the bytes checked after it, the
    // seeded one included, read 0xFF.
    EXPECT_EQ(model.readMemory(AreaCode::DataFlash, flash.base, 3), (Bytes{0xAB, 0xFF, 0xFF}));
    EXPECT_EQ(model.readMemory(AreaCode::DataFlash, flash.base + 0x100, 1), Bytes{0xFF});
}

TEST(ServicesTest, VariantOneDumpAndModify)
{
    ControllerModel model(configOf(1));
    const AreaRange ram = model.memoryLayout().ram;
    EXPECT_EQ(statusOf(ask(model, with(word(204), {ram.base + 3}))), 50); // the byte is missing
    Bytes modify = with(word(204), {ram.base + 3});
    modify.push_back(0x5A);
    EXPECT_EQ(ask(model, modify), (Bytes{0, 0}));
    const Bytes dump = ask(model, with(word(203), {ram.base}));
    ASSERT_EQ(dump.size(), 2 + ControllerModel::kDumpBlockSize);
    // The dump starts at the RAM base, so the byte written at base + 3 sits behind the two status
    // bytes at index 5.
    EXPECT_EQ(dump[2 + 3], 0x5A);
    // At the end of the area the block is shorter.
    EXPECT_EQ(ask(model, with(word(203), {ram.base + ram.size - 5})).size(), 7u);
}

TEST(ServicesTest, CrcSumAndBuildCrcUseTheVariantsWordSize)
{
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        ControllerModel model(configOf(variant));
        const int offset = variant == 3 ? 30 : 0;
        const std::size_t w = variant == 3 ? 4 : 2;
        const AreaRange ram = model.memoryLayout().ram;
        model.writeMemory(AreaCode::RamData, ram.base, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
        const Bytes build = ask(model, with(word(218 + offset), {ram.base, 8}));
        ASSERT_EQ(build.size(), 2 + w);
        // The 16-bit register runs 0x0201, 0x0001, 0x0607, 0x0409. In 32 bits, 0x04030201 shifts
        // to 0x08060402, its tapped bits have parity 0, and ^ 0x08070605 gives 0x00010207. For the
        // shorter answer le32At reads the missing upper half as 0.
        EXPECT_EQ(le32At(build, 2), variant == 3 ? 0x00010207u : 0x0409u); // words 0x0201 0x0403 0x0605 0x0807
        const Bytes sums = ask(model, {static_cast<std::uint8_t>(207 + offset)});
        EXPECT_EQ(sums.size(), 2 + w * (variant == 3 ? 6 : 3));
    }
}

TEST(ServicesTest, UploadProgramStreamsTheApplicationWithItsLength)
{
    ControllerModel model(configOf(2));
    Bytes program(300);
    // Each byte is its offset modulo 256, so a block's first byte tells where it was read.
    for (std::size_t i = 0; i < program.size(); ++i)
        program[i] = static_cast<std::uint8_t>(i);
    model.loadApplication(program);
    const Bytes first = ask(model, with(word(208), {0}));
    // The first block holds 4 length bytes and 120 program bytes, so the next one starts at 120;
    // from there on a full block is 124 program bytes.
    ASSERT_EQ(first.size(), 2u + 124u);
    EXPECT_EQ(le32At(first, 2), 300u);
    EXPECT_EQ(first[6], ControllerModel::kDownloadService); // as the program stream left it
    EXPECT_EQ(first[125], 119);
    const Bytes second = ask(model, with(word(208), {120}));
    EXPECT_EQ(second.size(), 2u + 124u);
    EXPECT_EQ(second[2], 120);
    // Only 300 - 244 = 56 bytes are left; at 300 the answer is the status alone.
    EXPECT_EQ(ask(model, with(word(208), {244})).size(), 2u + 56u);
    EXPECT_EQ(ask(model, with(word(208), {300})).size(), 2u);
}

TEST(ServicesTest, FileFlashChainIsReadableAsLengthWords)
{
    ControllerModel model(configOf(2));
    // Each entry opens with its own length, which leads to the next: base, then base + 100, then
    // base + 150, where erased 0xFF bytes end the chain.
    model.writeFileFlashChain({100, 50});
    const std::uint32_t base = model.memoryLayout().fileFlash.base;
    EXPECT_EQ(ask(model, with(word(210), {base}, {4, 8})), (Bytes{0, 0, 100, 0, 0, 0}));
    EXPECT_EQ(ask(model, with(word(210), {base + 100}, {4, 8})), (Bytes{0, 0, 50, 0, 0, 0}));
    EXPECT_EQ(ask(model, with(word(210), {base + 150}, {4, 8})), (Bytes{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(ServicesTest, ResponseLengthFixtureCutsOrPadsAnswers)
{
    ControllerModel model(configOf(1));
    // Both settings cut here: the login from 17 bytes to 16, service 17 from 6 to 4.
    model.setResponseLength(1, 16);
    EXPECT_EQ(ask(model, {1}).size(), 16u);
    model.setResponseLength(17, 4);
    EXPECT_EQ(ask(model, {17}).size(), 4u);
}

TEST(ServicesTest, RefusalFixtureAnswersItsStatusAloneAndLeavesTheServiceUndone)
{
    ControllerModel model(configOf(2));
    model.loadApplication(Bytes(300, 0x11));
    model.setRefusal(3, 112);
    EXPECT_EQ(ask(model, {3}), (Bytes{112, 0}));
    EXPECT_FALSE(model.isRunning());
    model.setRefusal(19, 50);
    EXPECT_EQ(ask(model, {19, 2}), (Bytes{50, 0}));
    // State 1 and not 5: the refused hard reset has erased nothing.
    EXPECT_EQ(ask(model, {16}), (Bytes{0, 0, 1})); // the application is still there
    model.setRefusal(3, std::nullopt);
    EXPECT_EQ(ask(model, {3}), (Bytes{0, 0}));
    EXPECT_TRUE(model.isRunning());
}

TEST(ServicesTest, BaudRateChangeWaitsForTheEndOfTheSession)
{
    ControllerModel model(configOf(2));
    EXPECT_EQ(ask(model, {214, 0, 5}), (Bytes{0, 0}));
    // Ending an exchange inside the session does not apply the new rate; it waits for the logout
    // and the end of that exchange.
    model.endOfExchange();
    EXPECT_EQ(model.baud(), 57600u);
    ask(model, {2});
    EXPECT_EQ(model.baud(), 57600u); // the logout's answer still goes out at the old rate
    model.endOfExchange();
    EXPECT_EQ(model.baud(), 115200u);
    EXPECT_EQ(statusOf(ask(model, {214, 0, 6})), 50);
}

TEST(ServicesTest, RandomRequestsNeverBreakTheController)
{
    // A fixed seed repeats the same requests from run to run, so a failure can be reproduced.
    std::mt19937 random(20261219);
    for (const int variant : {1, 2, 3}) {
        ControllerModel model(configOf(variant, "pw"));
        const std::uint32_t bases[] = {0, model.memoryLayout().ram.base, model.memoryLayout().fileFlash.base,
                                       0xFFFFFFF0};
        for (int i = 0; i < 1500; ++i) {
            Bytes request(random() % 40);
            for (std::uint8_t& b : request)
                b = static_cast<std::uint8_t>(random());
            // About half of the requests draw their code from 195 to 254, where the variants'
            // maker codes lie with and without the offset of 30.
            if (!request.empty())
                request[0] = static_cast<std::uint8_t>(i % 2 ? 195 + random() % 60 : random());
            if (request.size() >= 6 && random() % 2) {
                // Addresses land within 512 bytes above a base. From 0xFFFFFFF0 an offset of 16 or
                // more wraps round to 0, which tries the range checks at the top of the address
                // space.
                const std::uint32_t address = bases[random() % 4] + static_cast<std::uint32_t>(random() % 512);
                for (std::size_t k = 0; k < 4; ++k)
                    request[2 + k] = static_cast<std::uint8_t>(address >> (8 * k));
            }
            const auto reply = model.handleRequest(request, Channel::Serial);
            if (reply.response) {
                EXPECT_LE(reply.response->size(), 300u);
            }
        }
        // After the random requests the login must still answer in full.
        EXPECT_EQ(ask(model, {1}).size(), variant == 1 ? 17u : 154u);
    }
}

TEST(ServicesTest, RequestsAreLogged)
{
    ControllerModel model(configOf(2));
    ask(model, {1});
    model.handleRequest({4}, Channel::SdoRequest);
    const auto log = model.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].bytes, Bytes{1});
    EXPECT_EQ(log[1].channel, Channel::SdoRequest);
}

} // namespace
} // namespace sim::controller
