/*
 * Checks the order in which the interface name is chosen and the bit arithmetic of the acceptance
 * filter, without opening a bus.
 */
#include "platform/canadapter/AdapterBus.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::can::CanFrame;

TEST(AdapterBus, InterfaceFromSettingThenEnvironmentThenCan0)
{
    // Setting and environment belong to the whole process, so both are cleared before the first
    // check and again at the end.
    unsetenv("QEL_CAN_ADAPTER");
    platform::can::clearAdapterInterface();
    EXPECT_EQ(platform::can::adapterInterface(), "can0");
    setenv("QEL_CAN_ADAPTER", "tcp://127.0.0.1:4000/can1", 1);
    EXPECT_EQ(platform::can::adapterInterface(), "tcp://127.0.0.1:4000/can1");
    platform::can::setAdapterInterface("vcan3");
    EXPECT_EQ(platform::can::adapterInterface(), "vcan3");
    platform::can::clearAdapterInterface();
    unsetenv("QEL_CAN_ADAPTER");
}

TEST(AdapterBus, AcceptanceFilter)
{
    struct Case {
        CanFrame frame;
        std::uint32_t code, mask;
        bool accepted;
    };
    // With mask 0xF580, 0x5FF passes because it leaves 0x580, as 0x585 does, while 0x605 leaves
    // 0x400. The last two rows match by identifier and fail only for being extended or remote.
    const Case cases[] = {
        {{0x585, false, false, 8, {}}, 0x585, 0xFFFF, true},  {{0x586, false, false, 8, {}}, 0x585, 0xFFFF, false},
        {{0x5FF, false, false, 8, {}}, 0x585, 0xF580, true},  {{0x605, false, false, 8, {}}, 0x585, 0xF580, false},
        {{0x0FF, false, false, 8, {}}, 0x0FF, 0xFF80, true},  {{0x0DE, false, false, 8, {}}, 0x0FF, 0xFF80, true},
        {{0x17F, false, false, 8, {}}, 0x0FF, 0xFF80, false}, {{0x585, true, false, 8, {}}, 0x585, 0xFFFF, false},
        {{0x585, false, true, 0, {}}, 0x585, 0xFFFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::can::acceptedBy(c.frame, c.code, c.mask), c.accepted) << std::hex << c.frame.id;
}

} // namespace
