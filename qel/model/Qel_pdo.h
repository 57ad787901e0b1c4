// A received key and the parameters bound to it.
#pragma once

#include <cstdint>
#include <vector>

namespace qel {

class TQelParam;

struct TQelPdo {
    std::uint32_t DataKey = 0;
    std::vector<TQelParam*> Params; // in load order; owned by the manager's object table

    void AddParam(TQelParam* param);
    void SetValue(std::uint32_t value);
    void Disable();
};

} // namespace qel
