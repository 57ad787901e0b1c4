// The mounted volumes of this machine as DriveChanges: the mount table is compared once a second
// with what it was while somebody listens; the block devices say which volumes are removable.
#pragma once

#include "platform/drives/DriveChanges.h"

#include <QObject>
#include <QTimer>

#include <string>

namespace platform {

class DriveWatcher final : public QObject, public DriveChanges {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    explicit DriveWatcher(std::string mountTable = "/proc/self/mounts", std::string sysClassBlock = "/sys/class/block",
                          QObject* parent = nullptr);

    // The table as it is when the handler is set is the one the next changes are measured from.
    void setChangeHandler(std::function<void()> handler) override;
    std::vector<std::string> removableVolumes() const override;

private:
    void poll();
    std::string read() const;

    std::function<void()> m_onChange;
    std::string m_path;
    std::string m_sysClassBlock;
    std::string m_last;
    QTimer m_timer;
};

} // namespace platform
