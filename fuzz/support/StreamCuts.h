// The ways a stream is cut into blocks that a receiver must take alike: in two at every byte (at
// most maxCuts places, every place near both ends), and byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

using Blocks = std::vector<std::span<const std::uint8_t>>;

inline std::vector<Blocks> cutsOf(std::span<const std::uint8_t> stream, std::size_t maxCuts = 128)
{
    std::vector<Blocks> cuts;
    const std::size_t stride = std::max<std::size_t>(1, stream.size() / maxCuts);
    for (std::size_t cut = 0; cut <= stream.size(); cut += cut < 16 || cut + 16 > stream.size() ? 1 : stride)
        cuts.push_back({stream.first(cut), stream.subspan(cut)});
    Blocks bytes;
    for (std::size_t i = 0; i < stream.size(); ++i)
        bytes.push_back(stream.subspan(i, 1));
    cuts.push_back(std::move(bytes));
    return cuts;
}

} // namespace fuzz
