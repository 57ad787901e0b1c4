// The run-time system's debugging cells: function-block calls, code-coverage test points and the
// breakpoint cells, through the requests that reach them in each variant.
#include "sim/controller/services/ControllerModel.h"

#include <gtest/gtest.h>

namespace sim::controller {
namespace {

// A request the model leaves unanswered comes back as an empty buffer, so it fails a comparison
// with an expected status.
Bytes ask(ControllerModel& model, const Bytes& request)
{
    return model.handleRequest(request, Channel::Serial).response.value_or(Bytes{});
}

ControllerModel modelOf(int variant)
{
    ControllerConfig config;
    config.variant = variant;
    return ControllerModel(config);
}

// Builds a 4-byte head, the name padded with zeros up to byte 36, then the arguments. The name
// field is thus 32 bytes wide, and the resize would cut a longer name.
Bytes functionBlockRequest(int code, const std::string& name, const Bytes& arguments)
{
    Bytes request{static_cast<std::uint8_t>(code), 0, 0, 0};
    putText(request, name);
    request.resize(36, 0);
    request.insert(request.end(), arguments.begin(), arguments.end());
    return request;
}

TEST(DebuggingTest, FunctionBlockCallsAreRecordedAndCheckedAgainstTheTable)
{
    ControllerModel model = modelOf(3);
    model.addFunctionBlock("FBinit", 2);
    EXPECT_EQ(ask(model, functionBlockRequest(250, "FBinit", {5, 0})), (Bytes{0, 0}));
    EXPECT_EQ(ask(model, functionBlockRequest(250, "FBinit", {5, 0, 0, 0})),
              (Bytes{FunctionBlockTable::kStatusWrongArguments, 0}));
    EXPECT_EQ(ask(model, functionBlockRequest(250, "OTHER", {1})), (Bytes{FunctionBlockTable::kStatusUnknownBlock, 0}));
    EXPECT_EQ(ask(model, Bytes{250, 0, 0, 0, 'X'}), (Bytes{50, 0})); // shorter than the name field
    // The calls with the wrong argument size and the unknown block are recorded too; the request
    // that is too short for the name field is not.
    EXPECT_EQ(model.functionBlockCalls(),
              (std::vector<FunctionBlockCall>{{"FBinit", {5, 0}}, {"FBinit", {5, 0, 0, 0}}, {"OTHER", {1}}}));
    // Variant 2 has no service offset.
    ControllerModel v2 = modelOf(2);
    v2.addFunctionBlock("P", 1);
    EXPECT_EQ(ask(v2, functionBlockRequest(220, "P", {1})), (Bytes{0, 0}));
}

// Variant 3 takes the coverage service 221 at 30 higher; command, low and high follow as 32-bit
// little-endian fields.
Bytes coverageRequest(std::uint32_t command, std::uint32_t low, std::uint32_t high)
{
    Bytes request{221 + 30, 0};
    for (const std::uint32_t v : {command, low, high})
        putLe32(request, v);
    return request;
}

Bytes coverageReply(std::uint32_t count, std::uint32_t first, std::uint32_t last)
{
    Bytes reply{0, 0};
    for (const std::uint32_t v : {count, first, last})
        putLe32(reply, v);
    return reply;
}

TEST(DebuggingTest, CoveragePatchesTheRangesTestPointsAndCountsThoseThatRan)
{
    ControllerModel model = modelOf(3);
    const std::uint32_t base = model.memoryLayout().codeRam.base;
    // The third point lies one byte past the range's upper end 0x1FFF, so the first requests
    // report only two.
    model.setTestPoints({base + 0x10, base + 0x14, base + 0x2000});
    EXPECT_EQ(ask(model, coverageRequest(1, base, base + 0x1FFF)), coverageReply(2, base + 0x10, base + 0x14));
    EXPECT_EQ(ask(model, coverageRequest(0, base, base + 0x1FFF)), coverageReply(2, base + 0x10, base + 0x14));
    Bytes dump{210 + 30, 0};
    putLe32(dump, base + 0x10);
    putLe16(dump, 8);
    putLe16(dump, 5);
    // Eight bytes from base + 0x10 span the first two points, and each holds the same four-byte
    // patch.
    EXPECT_EQ(ask(model, dump), (Bytes{0, 0, 0xAD, 0x40, 0x80, 0x00, 0xAD, 0x40, 0x80, 0x00}));
    // Both points already hold the patch, so command 1 counts none, yet it still reports the first
    // and last point of the range.
    EXPECT_EQ(ask(model, coverageRequest(1, base, base + 0x1FFF)), coverageReply(0, base + 0x10, base + 0x14));
    // The application runs the first test point, which restores its code.
    ASSERT_TRUE(model.writeMemory(AreaCode::RamData, base + 0x10, Bytes{1, 2, 3, 4}));
    // Three points are in range and two count: base + 0x10, whose patch was overwritten, and base
    // + 0x2000, which no earlier range reached. The one at base + 0x14 still holds its patch.
    EXPECT_EQ(ask(model, coverageRequest(1, 0, 0xFFFFFFFF)), coverageReply(2, base + 0x10, base + 0x2000));
    EXPECT_EQ(ask(model, coverageRequest(1, 0, 1)), coverageReply(0, 0, 0));
    EXPECT_EQ(ask(model, Bytes{221 + 30, 0, 7, 0}), (Bytes{50, 0}));
    EXPECT_EQ(model.coverageCommands().front(), (CoverageCommand{1, base, base + 0x1FFF}));
}

TEST(DebuggingTest, TheTriggerTakesTheSlotsAddressAsABreakpoint)
{
    // Variants 2 and 3 write RAM with Download Data, variant 1 byte by byte with Modify.
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        ControllerModel model = modelOf(variant);
        const int offset = variant == 3 ? 30 : 0;
        // The lambda returns nothing because ASSERT_EQ needs a void function; a failure leaves the
        // lambda, not the test.
        const auto write = [&](std::uint32_t address, const Bytes& data) {
            // Modify carries one byte a request, so the slot's address takes four of them at
            // rising addresses.
            if (variant == 1) {
                for (std::size_t i = 0; i < data.size(); ++i) {
                    Bytes request{204, 0};
                    putLe32(request, address + static_cast<std::uint32_t>(i));
                    request.push_back(data[i]);
                    ASSERT_EQ(ask(model, request), (Bytes{0, 0}));
                }
                return;
            }
            Bytes request{static_cast<std::uint8_t>(209 + offset), 0};
            putLe32(request, address);
            putLe16(request, static_cast<std::uint32_t>(data.size()));
            putLe16(request, 5);
            request.insert(request.end(), data.begin(), data.end());
            ASSERT_EQ(ask(model, request), (Bytes{0, 0}));
        };
        // Little-endian for 0x12345678. Writing the slot alone sets no breakpoint, and neither
        // does a trigger cell value other than kTrigger.
        write(BreakpointCells::kSlotAddress, {0x78, 0x56, 0x34, 0x12});
        EXPECT_TRUE(model.breakpoints().empty());
        write(BreakpointCells::kTriggerAddress, {0x01});
        EXPECT_TRUE(model.breakpoints().empty());
        write(BreakpointCells::kTriggerAddress, {BreakpointCells::kTrigger});
        EXPECT_EQ(model.breakpoints(), std::vector<std::uint32_t>{0x12345678});
    }
}

TEST(DebuggingTest, TheTraceCellsKeepWhatIsWrittenAndLogEveryWrite)
{
    ControllerModel model = modelOf(2);
    const auto write = [&](std::uint32_t address, const Bytes& data) {
        Bytes request{209, 0};
        putLe32(request, address);
        putLe16(request, static_cast<std::uint32_t>(data.size()));
        putLe16(request, 5);
        request.insert(request.end(), data.begin(), data.end());
        return ask(model, request);
    };
    // Upload Data with area 5; the answer is two status bytes, then the cells' bytes.
    const auto read = [&](std::uint32_t address, std::uint32_t length) {
        Bytes request{210, 0};
        putLe32(request, address);
        putLe16(request, length);
        putLe16(request, 5);
        return ask(model, request);
    };
    EXPECT_EQ(write(0x82DAD4, {0x00, 0x00, 0x03, 0x00}), (Bytes{0, 0}));
    EXPECT_EQ(write(BreakpointCells::kTriggerCompanion, {0}), (Bytes{0, 0}));
    EXPECT_EQ(read(0x82DAD4, 4), (Bytes{0, 0, 0x00, 0x00, 0x03, 0x00}));
    // Cells not yet written read as 0; these four bytes still lie in the block, while a read
    // starting two bytes further does not.
    EXPECT_EQ(read(0x82DADC, 4), (Bytes{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(read(0x82DADE, 4), (Bytes{50, 0})); // runs past the block
    // The log keeps the writes in order with address and data; the reads above add nothing.
    EXPECT_EQ(model.handlerCellWrites(), (std::vector<CellWrite>{{0x82DAD4, {0x00, 0x00, 0x03, 0x00}},
                                                                 {BreakpointCells::kTriggerCompanion, {0}}}));
}

} // namespace
} // namespace sim::controller
