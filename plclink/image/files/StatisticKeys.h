// The key bytes that scramble a statistic file (STATISTIC.LG): the 24-bit linear congruential
// generator restarted from its fixed state and seed, one key byte per file byte. The writer and the
// reader each make a fresh sequence when they open the file, so both see the same keys.
#pragma once
#include <cstdint>

namespace plclink {

class StatisticKeys {
public:
    StatisticKeys();
    // 255 times the generator's next value in [0, 1), rounded to the nearest, ties to even.
    std::uint8_t next();

private:
    std::uint32_t m_state;
};

} // namespace plclink
