/*
 * Opens a pseudo-terminal master and keeps a descriptor of its own on the slave side, so the line
 * outlasts the other side's closes. The slave is handed out through a link in a private temporary
 * folder, and makeLink can add a second link at a path the caller chose. release takes links,
 * folder and descriptors down again, skipping what was not made; the destructor uses it, and so do
 * the later failures of the constructor.
 */
#include "sim/common/PtyEndpoint.h"

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

PtyEndpoint::PtyEndpoint()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        if (m_master >= 0)
            ::close(m_master);
        throw std::runtime_error("no pseudo-terminal available");
    }
    m_devicePath = ptsname(m_master);
    m_slaveKeepAlive = ::open(m_devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Raw, so that nothing is echoed before the other side sets the line; the rate stays the
    // terminal's default until the other side sets it.
    termios tio{};
    if (m_slaveKeepAlive >= 0 && tcgetattr(m_slaveKeepAlive, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(m_slaveKeepAlive, TCSANOW, &tio);
    }
    std::string folder = (std::filesystem::temp_directory_path() / "pty-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        // A constructor that throws gets no destructor call, so what is open by now has to be
        // released here.
        release();
        throw std::runtime_error("no folder for the pseudo-terminal's link");
    }
    m_ownFolder = folder;
    m_slavePath = folder + "/line";
    if (::symlink(m_devicePath.c_str(), m_slavePath.c_str()) != 0) {
        // Cleared so that release does not unlink a path that was not made; the folder is still
        // removed.
        m_slavePath.clear();
        release();
        throw std::runtime_error("cannot make the link " + folder + "/line");
    }
}

PtyEndpoint::PtyEndpoint(const std::string& linkPath) : PtyEndpoint()
{
    // The delegated constructor has finished, so a throw here does run the destructor, which
    // releases the device and the folder.
    if (!linkPath.empty() && !makeLink(linkPath))
        throw std::runtime_error("cannot make the link " + linkPath);
}

PtyEndpoint::~PtyEndpoint() { release(); }

void PtyEndpoint::release()
{
    // The links go before the device can be freed and numbered anew.
    for (const std::string* link : {&m_linkPath, &m_slavePath})
        if (!link->empty())
            ::unlink(link->c_str());
    if (!m_ownFolder.empty())
        ::rmdir(m_ownFolder.c_str());
    for (const int fd : {m_master, m_slaveKeepAlive})
        if (fd >= 0)
            ::close(fd);
}

bool PtyEndpoint::makeLink(const std::string& linkPath)
{
    ::unlink(linkPath.c_str());
    if (::symlink(m_devicePath.c_str(), linkPath.c_str()) != 0)
        return false;
    m_linkPath = linkPath;
    return true;
}

} // namespace sim
