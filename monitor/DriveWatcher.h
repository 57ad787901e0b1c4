// Notices removable drives coming and going (the main form's device-change message): the mount
// table is compared once a second with what it was.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace monitor {

class DriveWatcher final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    DriveWatcher(std::function<void()> onChange, std::string mountTable = "/proc/self/mounts",
                 QObject* parent = nullptr);

private:
    void poll();
    std::string read() const;

    std::function<void()> m_onChange;
    std::string m_path;
    std::string m_last;
    QTimer m_timer;
};

} // namespace monitor
