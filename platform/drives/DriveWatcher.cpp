/*
 * Polls the mount table by timer and calls the handler when its text differs from the last
 * reading; the list of volumes is read anew at each request, with or without a handler.
 */
#include "platform/drives/DriveWatcher.h"

#include "platform/drives/RemovableVolumes.h"

#include <fstream>
#include <iterator>

namespace platform {

DriveWatcher::DriveWatcher(std::string mountTable, std::string sysClassBlock, QObject* parent)
    : QObject(parent), m_path(std::move(mountTable)), m_sysClassBlock(std::move(sysClassBlock))
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &DriveWatcher::poll);
}

void DriveWatcher::setChangeHandler(std::function<void()> handler)
{
    m_onChange = std::move(handler);
    if (!m_onChange) {
        m_timer.stop();
        return;
    }
    // Read before the timer starts, so mounts that already exist are not reported as a change.
    m_last = read();
    m_timer.start();
}

std::vector<std::string> DriveWatcher::removableVolumes() const
{
    return platform::removableVolumes(m_path, m_sysClassBlock);
}

std::string DriveWatcher::read() const
{
    std::ifstream in(m_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void DriveWatcher::poll()
{
    std::string now = read();
    if (now == m_last)
        return;
    // Stored before the handler runs, so a poll during a long handler does not report this change
    // again.
    m_last = std::move(now);
    m_onChange();
}

} // namespace platform
