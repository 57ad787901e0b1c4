// A pseudo-terminal for tests: the test holds the master side, which never blocks, and the code under
// test opens the slave path.
#pragma once
#include "sim/common/PtyEndpoint.h"

#include <chrono>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

class PseudoTerminal {
public:
    const std::string& slavePath() const { return m_line.slavePath(); }

    void write(const std::vector<std::uint8_t>& bytes) const
    {
        if (::write(m_line.master(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("pseudo-terminal write failed");
    }
    void write(const std::string& text) const { write(std::vector<std::uint8_t>(text.begin(), text.end())); }

    // What the slave side sent, waiting at most the bounded time for `count` bytes.
    std::vector<std::uint8_t> read(std::size_t count, int boundMs = 2000) const
    {
        std::vector<std::uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{m_line.master(), POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                const std::vector<std::uint8_t> more = readAvailable();
                got.insert(got.end(), more.begin(), more.end());
            }
        }
        return got;
    }

    // What the slave side sent and is there now, without waiting: for tests on a driven clock.
    std::vector<std::uint8_t> readAvailable() const
    {
        std::vector<std::uint8_t> got;
        std::uint8_t chunk[4096];
        for (ssize_t n; (n = ::read(m_line.master(), chunk, sizeof chunk)) > 0;)
            got.insert(got.end(), chunk, chunk + n);
        return got;
    }

private:
    sim::PtyEndpoint m_line;
};

// Polls `ready` until it holds or the bounded time has passed.
template <typename Ready>
bool waitUntil(Ready ready, int boundMs = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testsupport
