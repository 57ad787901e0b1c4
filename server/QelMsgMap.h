// The server's map of values by data key: walked in ascending key order, latest value per key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace server {

using qel_msg_map = std::map<std::uint32_t, std::uint32_t>;

// Stores every entry of source into destination (an existing key takes the new value);
// returns the number of entries copied.
inline std::size_t MergeValues(const qel_msg_map& source, qel_msg_map& destination)
{
    auto hint = destination.begin();
    for (const auto& [key, value] : source) {
        hint = destination.insert_or_assign(hint, key, value);
        ++hint;
    }
    return source.size();
}

} // namespace server
