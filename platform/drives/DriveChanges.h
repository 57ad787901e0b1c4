// Volumes being mounted and unmounted (removable drives coming and going), as a program hears of
// them; one interface, so that the logic's tests fake the changes.
#pragma once

#include <functional>

namespace platform {

class DriveChanges {
public:
    virtual ~DriveChanges() = default;
    // handler runs on the GUI thread after each change of the mounted volumes that happens from
    // now on; it replaces the one before, and an empty one stops the reports.
    virtual void setChangeHandler(std::function<void()> handler) = 0;
};

} // namespace platform
