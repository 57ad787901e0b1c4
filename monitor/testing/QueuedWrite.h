// Checks the one write a test expects queued: a command or setting goes to the controller as
// the pages send them, twice at 100 ms.
#pragma once

#include "qel/model/Qelmanager.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace monitor::test {

inline void expectOneQueuedWrite(const qel::TQelManager& model, std::uint32_t id, std::int32_t value)
{
    ASSERT_EQ(model.Sdos().size(), 1u);
    const qel::TQelSdo& sdo = model.Sdos().begin()->second;
    ASSERT_NE(model.GetObj(id), nullptr);
    EXPECT_EQ(sdo.DataKey, model.GetObj(id)->DataKey);
    EXPECT_EQ(sdo.DataVal, value);
    EXPECT_EQ(sdo.RepeatCount, 2);
    EXPECT_EQ(sdo.SendInterval, 100u);
}

} // namespace monitor::test
