#include "sim/bootloader/LoaderThread.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace sim::bootloader {

LoaderThread::LoaderThread(const SimOptions& options)
    : m_loader(options.loader, options.linkPath, options.transcriptPath)
{
    if (::pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("no stop pipe");
    m_thread = std::thread([this] { m_loader.serve(m_stop[0]); });
}

LoaderThread::~LoaderThread()
{
    const char stop = 1;
    // One byte into a pipe nobody else writes: nothing refuses it.
    [[maybe_unused]] const ssize_t written = ::write(m_stop[1], &stop, 1);
    m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

} // namespace sim::bootloader
