// The bootstrap loader on the master side of a pseudo-terminal: the program under test opens the
// slave side as its serial port; every transcript line goes to the transcript file at once.
#pragma once
#include "sim/bootloader/LoaderModel.h"
#include "sim/common/PtyEndpoint.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace sim::bootloader {

class BootloaderSim {
public:
    // Throws when no pseudo-terminal, link or transcript file can be made.
    BootloaderSim(LoaderOptions options, const std::string& linkPath, const std::string& transcriptPath);
    ~BootloaderSim();
    BootloaderSim(const BootloaderSim&) = delete;
    BootloaderSim& operator=(const BootloaderSim&) = delete;

    const std::string& slavePath() const { return m_pty.slavePath(); }
    // Serves until stopFd becomes readable.
    void serve(int stopFd);
    // Nothing will reach the PC side until it sends again: the loader has stopped serving, or it waits
    // for input with none on its way in and no burst to answer (a fault's withheld answer included).
    // Tests let their clock run ahead meanwhile. Any thread.
    bool keepsSilent() const;

private:
    int lineBaud() const;
    void answer(const Bytes& bytes);
    void writeTranscript();

    LoaderModel m_model;
    PtyEndpoint m_pty;
    std::FILE* m_transcript = nullptr;
    std::atomic<bool> m_awaitingInput{false};
    std::atomic<bool> m_served{false};
};

} // namespace sim::bootloader
