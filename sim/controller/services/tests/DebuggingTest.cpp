// The run-time system's debugging cells: function-block calls, code-coverage test points and the
// breakpoint cells, through the requests that reach them in each variant.
#include "sim/controller/services/ControllerModel.h"

#include <gtest/gtest.h>

namespace sim::controller {
namespace {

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
    EXPECT_EQ(ask(model, Bytes{250, 0, 0, 0, 'X'}), (Bytes{50, 0}));  // shorter than the name field
    EXPECT_EQ(model.functionBlockCalls(), (std::vector<FunctionBlockCall>{
                                              {"FBinit", {5, 0}}, {"FBinit", {5, 0, 0, 0}}, {"OTHER", {1}}}));
    // Variant 2 has no service offset.
    ControllerModel v2 = modelOf(2);
    v2.addFunctionBlock("P", 1);
    EXPECT_EQ(ask(v2, functionBlockRequest(220, "P", {1})), (Bytes{0, 0}));
}

TEST(DebuggingTest, CoverageCountsTheTestPointsInTheRange)
{
    ControllerModel model = modelOf(2);
    model.setTestPoints({0x1000, 0x1004, 0x2000});
    Bytes request{221, 0};
    for (const std::uint32_t v : {7u, 0x1000u, 0x1FFFu})
        putLe32(request, v);
    EXPECT_EQ(ask(model, request), (Bytes{0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(ask(model, Bytes{221, 0, 7, 0}), (Bytes{50, 0}));
    EXPECT_EQ(model.coverageCommands(), (std::vector<CoverageCommand>{{7, 0x1000, 0x1FFF}}));
}

TEST(DebuggingTest, TheTriggerTakesTheSlotsAddressAsABreakpoint)
{
    // Variants 2 and 3 write RAM with Download Data, variant 1 byte by byte with Modify.
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        ControllerModel model = modelOf(variant);
        const int offset = variant == 3 ? 30 : 0;
        const auto write = [&](std::uint32_t address, const Bytes& data) {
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
        write(BreakpointCells::kSlotAddress, {0x78, 0x56, 0x34, 0x12});
        EXPECT_TRUE(model.breakpoints().empty());
        write(BreakpointCells::kTriggerAddress, {0x01});
        EXPECT_TRUE(model.breakpoints().empty());
        write(BreakpointCells::kTriggerAddress, {BreakpointCells::kTrigger});
        EXPECT_EQ(model.breakpoints(), std::vector<std::uint32_t>{0x12345678});
    }
}

} // namespace
} // namespace sim::controller
