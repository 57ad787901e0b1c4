// The controller's statistics block (variants 2 and 3), handed out counter by counter as a name and
// a value text.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <string>

namespace plclink {

inline constexpr std::int16_t kStatisticBlockSize = 76;

struct StatisticCounter {
    std::string name, value;
};

// The counter with the 1-based number from a block of the variant; last is set with the variant's
// final counter. False for a number beyond the variant's table (variant 1 has none).
bool DecodeStatisticCounter(ByteView block, int variant, int number, StatisticCounter& counter, bool& last);

// Call with first true once (it reads the block), then false until last is set or the result is
// false. False: the block could not be read; nothing delivered.
bool ReadStatisticCounter(LinkContext& link, bool first, StatisticCounter& counter, bool& last);

} // namespace plclink
