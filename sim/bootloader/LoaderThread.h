// The loader simulator served on a thread of the caller's process, so a test can ask it whether it
// keeps silent while the program under test waits.
#pragma once
#include "sim/bootloader/BootloaderSim.h"
#include "sim/bootloader/CommandLine.h"

#include <string>
#include <thread>

namespace sim::bootloader {

class LoaderThread {
public:
    // Throws when no pseudo-terminal, link, transcript file or stop pipe can be made.
    explicit LoaderThread(const SimOptions& options);
    ~LoaderThread();
    LoaderThread(const LoaderThread&) = delete;
    LoaderThread& operator=(const LoaderThread&) = delete;

    const std::string& slavePath() const { return m_loader.slavePath(); }
    bool keepsSilent() const { return m_loader.keepsSilent(); }

private:
    BootloaderSim m_loader;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace sim::bootloader
