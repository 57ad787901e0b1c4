// The main form as its pages see it: the window implements it, a page test fakes it.
#pragma once

#include <cstdint>

namespace qel {
class TQelManager;
}

namespace monitor {

class MainForm {
public:
    static constexpr std::uint32_t kColor = 0x303030; // TColor of the form and its pages

    virtual ~MainForm() = default;
    // The data model the pages show; null only while the form is torn down.
    virtual qel::TQelManager* qelManager() const = 0;
};

} // namespace monitor
