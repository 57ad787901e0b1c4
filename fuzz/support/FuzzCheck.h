// How a fuzz target reports a finding: the broken property on stderr, then an abort, which both
// libFuzzer and the replay main count as a failed input.
#pragma once

#include <string_view>

namespace fuzz {

[[noreturn]] void fail(std::string_view property);

inline void expect(bool holds, std::string_view property)
{
    if (!holds)
        fail(property);
}

} // namespace fuzz
