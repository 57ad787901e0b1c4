// What a bound control shows of its object.
#pragma once

#include <cstdint>

namespace qel {

enum TQelObjProp : std::int32_t {
    foNone = 0,
    foName = 1,
    foUnit = 2,
    foValue = 3,
    foNameAndUnit = 4,
    foValueAndUnit = 5,
    foMin = 6,
    foMax = 7,
    foMinAndUnit = 8,
    foMaxAndUnit = 9,
};

} // namespace qel
