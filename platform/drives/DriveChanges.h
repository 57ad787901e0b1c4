// Volumes being mounted and unmounted (removable drives coming and going), as a program hears of
// them, and the removable ones mounted now; one interface, so that the logic's tests fake both.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class DriveChanges {
public:
    virtual ~DriveChanges() = default;
    // handler runs on the GUI thread after each change of the mounted volumes that happens from
    // now on; it replaces the one before, and an empty one stops the reports.
    virtual void setChangeHandler(std::function<void()> handler) = 0;
    // The mount points of the removable volumes that can take files now, sorted.
    virtual std::vector<std::string> removableVolumes() const = 0;
};

} // namespace platform
