// The log ring as the run-time system writes it, and Clear Statistic's two selectors.
#include "sim/controller/services/ControllerModel.h"
#include "sim/controller/services/SystemLogRing.h"

#include <gtest/gtest.h>

namespace sim::controller {
namespace {

struct Header {
    std::uint32_t writeOffset, fillCount;
};

// Reads the two little-endian counters at bytes 8 to 15 of the log's header straight out of the
// simulated memory, so the tests compare what is stored there. The read result is dereferenced
// without a check, so the layout must point at readable memory.
Header headerOf(const ControllerModel& model)
{
    const auto bytes = model.readMemory(AreaCode::RamData, model.memoryLayout().systemLogAddress + 8, 8);
    return {le32At(*bytes, 0), le32At(*bytes, 4)};
}

ControllerConfig variant3()
{
    ControllerConfig c;
    c.variant = 3;
    return c;
}

TEST(SystemLogRingTest, EntriesGoAtTheWriteOffsetAndWrapWhenTheyDoNotFit)
{
    ControllerModel model(variant3());
    MemoryLayout layout = model.memoryLayout();
    // Header and tail count towards the configured size, so both are added to leave exactly 40
    // bytes for entries.
    layout.systemLogSize = kLogHeaderSize + kLogTailSize + 40; // a ring of 40 bytes
    model.setMemoryLayout(layout);
    const std::uint32_t ring = layout.systemLogAddress + kLogHeaderSize;

    ASSERT_TRUE(model.appendLogEntry(Bytes(16, 0x11)));
    ASSERT_TRUE(model.appendLogEntry(Bytes(16, 0x22)));
    EXPECT_EQ(headerOf(model).writeOffset, 32u);
    EXPECT_EQ(headerOf(model).fillCount, 32u);

    ASSERT_TRUE(model.appendLogEntry(Bytes(16, 0x33))); // 8 bytes left: the entry goes to the start
    // The third entry fills bytes 0 to 15, so the offset is 16, not 48. The fill count still grows
    // to 16 + 16 + 16 = 48, past the ring's 40 bytes.
    EXPECT_EQ(headerOf(model).writeOffset, 16u);
    EXPECT_EQ(headerOf(model).fillCount, 48u);
    EXPECT_EQ(*model.readMemory(AreaCode::RamData, ring, 16), Bytes(16, 0x33));
    // The wrapped entry overwrites only the first one; the second keeps its place at bytes 16 to
    // 31.
    EXPECT_EQ(*model.readMemory(AreaCode::RamData, ring + 16, 16), Bytes(16, 0x22));

    EXPECT_FALSE(model.appendLogEntry(Bytes(41, 0))); // larger than the ring
}

TEST(SystemLogRingTest, ClearStatisticSelectorOneZeroesTheBlockAndTwoEmptiesTheLog)
{
    ControllerModel model(variant3());
    const MemoryLayout layout = model.memoryLayout();
    // A nonzero pattern goes in first, so that zeros afterwards come from the request and not from
    // the initial memory.
    ASSERT_TRUE(model.writeMemory(AreaCode::RamData, layout.statisticAddress, Bytes(kStatisticsSize, 0x5A)));
    ASSERT_TRUE(model.appendLogEntry(Bytes(8, 0x81)));
    const std::uint8_t code = 213 + 30;

    ASSERT_EQ(model.handleRequest({code, 0, 1}, Channel::Serial).response, status(ControllerModel::kStatusDone));
    EXPECT_EQ(*model.readMemory(AreaCode::RamData, layout.statisticAddress, kStatisticsSize),
              Bytes(kStatisticsSize, 0));
    // Selector 1 must leave the log alone: the 8-byte entry is still counted.
    EXPECT_EQ(headerOf(model).fillCount, 8u);

    ASSERT_EQ(model.handleRequest({code, 0, 2}, Channel::Serial).response, status(ControllerModel::kStatusDone));
    EXPECT_EQ(headerOf(model).writeOffset, 0u);
    EXPECT_EQ(headerOf(model).fillCount, 0u);
}

} // namespace
} // namespace sim::controller
