// Values arriving at a test's data model as the data link hands them over.
#pragma once

#include "qel/model/Qelmanager.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace monitor::test {

inline void receiveRaw(qel::TQelManager& model, std::uint32_t id, std::uint32_t raw)
{
    std::vector<std::uint8_t> block;
    qel::appendQelMsg(block, {model.GetObj(id)->DataKey, raw});
    model.SetData(block);
}

inline void receiveFloat(qel::TQelManager& model, std::uint32_t id, float value)
{
    receiveRaw(model, id, std::bit_cast<std::uint32_t>(value));
}

} // namespace monitor::test
