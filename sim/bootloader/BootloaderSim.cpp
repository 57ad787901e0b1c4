#include "sim/bootloader/BootloaderSim.h"

#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim::bootloader {

namespace {
// A pause this long ends a burst of raw loader bytes; the sender writes each burst in one go.
constexpr int kBurstGapMs = 5;

int baudOf(speed_t speed)
{
    switch (speed) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}
} // namespace

BootloaderSim::BootloaderSim(LoaderOptions options, const std::string& linkPath, const std::string& transcriptPath)
    : m_model(std::move(options)), m_pty(linkPath)
{
    if (!transcriptPath.empty()) {
        m_transcript = std::fopen(transcriptPath.c_str(), "w");
        if (!m_transcript)
            throw std::runtime_error("cannot write " + transcriptPath);
    }
}

BootloaderSim::~BootloaderSim()
{
    if (m_transcript)
        std::fclose(m_transcript);
}

int BootloaderSim::lineBaud() const
{
    termios tio{};
    return tcgetattr(m_pty.master(), &tio) == 0 ? baudOf(cfgetospeed(&tio)) : 0;
}

void BootloaderSim::answer(const Bytes& bytes)
{
    if (!bytes.empty() && ::write(m_pty.master(), bytes.data(), bytes.size()) < 0)
        throw std::runtime_error("the line is gone");
}

void BootloaderSim::writeTranscript()
{
    for (const std::string& line : m_model.takeTranscript()) {
        if (!m_transcript)
            continue;
        std::fprintf(m_transcript, "%s\n", line.c_str());
        std::fflush(m_transcript);
    }
}

bool BootloaderSim::keepsSilent() const
{
    if (m_served)
        return true;
    // The line before the flag: the loader clears the flag before it reads. A poll, unlike FIONREAD,
    // also sees bytes the PC side has just written that the system has not yet handed to this side.
    pollfd line{m_pty.master(), POLLIN, 0};
    if (::poll(&line, 1, 0) != 0)
        return false;
    return m_awaitingInput;
}

void BootloaderSim::serve(int stopFd)
{
    struct Served {
        std::atomic<bool>& served;
        ~Served() { served = true; }
    } served{m_served};
    Bytes burst;
    int burstBaud = 0;
    for (;;) {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {m_pty.master(), POLLIN, 0}};
        // Cleared before the input is read, so a reader of keepsSilent sees it unread on the line until then.
        m_awaitingInput = burst.empty();
        const int ready = ::poll(fds, 2, burst.empty() ? -1 : kBurstGapMs);
        m_awaitingInput = false;
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        if (ready == 0) {
            answer(m_model.onBurst(burst, burstBaud));
            burst.clear();
            writeTranscript();
            continue;
        }
        if (!(fds[1].revents & POLLIN))
            continue;
        std::uint8_t chunk[512];
        const ssize_t n = ::read(m_pty.master(), chunk, sizeof chunk);
        for (ssize_t i = 0; i < n; ++i) {
            if (m_model.takesBursts()) {
                if (burst.empty())
                    burstBaud = lineBaud();
                burst.push_back(chunk[i]);
            } else {
                answer(m_model.onTextByte(chunk[i]));
            }
        }
        writeTranscript();
    }
}

} // namespace sim::bootloader
