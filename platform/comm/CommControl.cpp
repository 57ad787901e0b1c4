/*
 * Drives a serial line through a non-blocking terminal descriptor, with a byte buffer for each
 * direction. When the opening thread has a Qt event dispatcher, notifiers and a timer move the
 * bytes and poll the modem lines; without one, the calls that read, write or count do the moving.
 * Modem-line changes and loss of the device reach the owner through a single handler, which may
 * close or reopen the port, so hooks are retired rather than destroyed while a callback can still
 * be on the stack.
 */
#include "platform/comm/CommControl.h"
#include "platform/comm/CustomRate.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Asks without waiting, as the timeout is 0. poll reports hang-ups and errors even when not
// requested, and waiting input alone does not count as one.
bool hungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Shared by the controls of the whole process. A path is looked up when a port opens, so a later
// change does not move an open port.
std::map<int, std::string>& portPaths()
{
    static std::map<int, std::string> paths;
    return paths;
}

struct LineSettings {
    speed_t speed; // B0: a rate without a B constant, set through setCustomRate
    std::uint32_t baud;
    tcflag_t cflag;
};

speed_t speedOf(long baud)
{
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

// Takes rate, parity, data bits and stop bits: "9600,e,7,2" gives B9600 with PARENB, CS7 and
// CSTOPB, while "250000,n,8,1" gives B0 and keeps 250000 in baud. On failure out may already be
// partly filled.
bool parseSettings(const std::string& text, LineSettings& out)
{
    std::vector<std::string> fields;
    std::stringstream in(text);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    if (fields.size() != 4)
        return false;
    char* end = nullptr;
    const long baud = std::strtol(fields[0].c_str(), &end, 10);
    if (fields[0].empty() || *end != '\0')
        return false;
    // strtol saturates on overflow, so an enormous number is refused here too.
    if (baud < 50 || baud > 4000000)
        return false;
    out.baud = static_cast<std::uint32_t>(baud);
    out.speed = speedOf(baud);
    out.cflag = CREAD | CLOCAL;
    if (fields[1].size() != 1)
        return false;
    switch (fields[1][0]) {
    case 'n':
    case 'N': break;
    case 'e':
    case 'E': out.cflag |= PARENB; break;
    case 'o':
    case 'O': out.cflag |= PARENB | PARODD; break;
    // CMSPAR fixes the parity bit: at 1 together with PARODD, at 0 without it.
    case 'm':
    case 'M': out.cflag |= PARENB | PARODD | CMSPAR; break;
    case 's':
    case 'S': out.cflag |= PARENB | CMSPAR; break;
    default: return false;
    }
    if (fields[2] == "5")
        out.cflag |= CS5;
    else if (fields[2] == "6")
        out.cflag |= CS6;
    else if (fields[2] == "7")
        out.cflag |= CS7;
    else if (fields[2] == "8")
        out.cflag |= CS8;
    else
        return false;
    // termios has one flag for more than one stop bit, so 1.5 and 2 share it.
    if (fields[3] == "2" || fields[3] == "1.5")
        out.cflag |= CSTOPB;
    else if (fields[3] != "1")
        return false;
    return true;
}

} // namespace

void setComPortPath(int port, const std::string& devicePath) { portPaths()[port] = devicePath; }
void clearComPortPaths() { portPaths().clear(); }

std::string comPortPath(int port)
{
    if (const auto it = portPaths().find(port); it != portPaths().end())
        return it->second;
    const std::string variable = "QEL_COM" + std::to_string(port);
    if (const char* fromEnvironment = std::getenv(variable.c_str()); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    // Ports count from 1 and device nodes from 0, so port 3 is /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(port - 1);
}

// Wakes the GUI thread's event loop for input, draining output and modem-line changes.
struct CommControl::EventHooks {
    QSocketNotifier readNotifier;
    QSocketNotifier writeNotifier;
    QTimer modemTimer;
    EventHooks(int fd, CommControl& owner)
        : readNotifier(fd, QSocketNotifier::Read), writeNotifier(fd, QSocketNotifier::Write)
    {
        QObject::connect(&readNotifier, &QSocketNotifier::activated, [&owner] {
            // Counted around the whole callback, because pullInput goes on running after the
            // handler returns and these hooks must outlive it.
            ++owner.m_dispatchDepth;
            owner.pullInput();
            --owner.m_dispatchDepth;
        });
        writeNotifier.setEnabled(false);
        // Needs no depth count, since flushOutput never calls the handler.
        QObject::connect(&writeNotifier, &QSocketNotifier::activated, [&owner] { owner.flushOutput(); });
        // A line that changes and changes back between two polls goes unnoticed.
        modemTimer.setInterval(100);
        QObject::connect(&modemTimer, &QTimer::timeout, [&owner] {
            ++owner.m_dispatchDepth;
            owner.pollModemLines();
            --owner.m_dispatchDepth;
        });
    }
    void stop()
    {
        readNotifier.setEnabled(false);
        writeNotifier.setEnabled(false);
        modemTimer.stop();
    }
};

CommControl::CommControl() = default;

CommControl::~CommControl()
{
    closePort();
    m_retiredHooks.clear();
}

bool CommControl::setCommPort(int port)
{
    if (PortOpen() || port < 1)
        return false;
    m_commPort = port;
    return true;
}

bool CommControl::setSettings(const std::string& settings)
{
    // Parsed into a local first, so a refused string leaves the current settings untouched.
    LineSettings parsed{};
    if (!parseSettings(settings, parsed))
        return false;
    m_settings = settings;
    if (PortOpen())
        applySettings();
    return true;
}

void CommControl::setHandshaking(int mode)
{
    m_handshaking = mode;
    if (PortOpen())
        applySettings();
}

void CommControl::setRTSEnable(bool on)
{
    m_rtsEnable = on;
    if (PortOpen())
        applyModemLines();
}

void CommControl::setDTREnable(bool on)
{
    m_dtrEnable = on;
    if (PortOpen())
        applyModemLines();
}

bool CommControl::applySettings()
{
    LineSettings parsed{};
    parseSettings(m_settings, parsed);
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) {
        m_lastError = std::string("cannot read the line settings: ") + std::strerror(errno);
        return false;
    }
    // The control and input flags are replaced just below; what stays from cfmakeraw is chiefly
    // the absence of echo, line editing and output processing.
    cfmakeraw(&tio);
    tio.c_cflag = parsed.cflag;
    tio.c_iflag = IGNBRK;
    if (m_handshaking == comRTS || m_handshaking == comRTSXOnXOff)
        tio.c_cflag |= CRTSCTS;
    if (m_handshaking == comXOnXoff || m_handshaking == comRTSXOnXOff)
        tio.c_iflag |= IXON | IXOFF;
    // Lets a read return at once when nothing waits, which pullInput relies on to end its loop.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // A custom rate needs a valid placeholder for tcsetattr. setCustomRate must come after it, or
    // the placeholder would overwrite the custom rate.
    const speed_t speed = parsed.speed == B0 ? B38400 : parsed.speed;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0 || (parsed.speed == B0 && !setCustomRate(m_fd, parsed.baud))) {
        m_lastError = std::string("cannot apply the line settings: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Pseudo-terminals and some adapters have no modem lines; their refusal is not an error of the port.
void CommControl::applyModemLines()
{
    int rts = TIOCM_RTS;
    int dtr = TIOCM_DTR;
    // Under hardware handshaking the driver moves RTS itself, so only DTR is set by hand.
    if (m_handshaking != comRTS && m_handshaking != comRTSXOnXOff)
        (void)ioctl(m_fd, m_rtsEnable ? TIOCMBIS : TIOCMBIC, &rts);
    (void)ioctl(m_fd, m_dtrEnable ? TIOCMBIS : TIOCMBIC, &dtr);
}

bool CommControl::setPortOpen(bool open)
{
    if (!open) {
        closePort();
        return true;
    }
    if (PortOpen())
        return true;
    const std::string path = comPortPath(m_commPort);
    // O_NONBLOCK keeps open from waiting for a carrier and later reads and writes from blocking;
    // O_NOCTTY keeps the line from becoming the process's controlling terminal.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_lastError = path + ": " + std::strerror(errno);
        return false;
    }
    // The lock is advisory: it keeps out only those who also call flock on the device. Closing the
    // descriptor releases it.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_lastError = path + ": port in use";
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    if (!applySettings()) {
        m_lastError = path + ": " + m_lastError;
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    applyModemLines();
    m_inBuffer.clear();
    m_outBuffer.clear();
    // -1 means no reading yet, so the first poll only sets the baseline and raises no event.
    m_modemLines = -1;
    m_deviceLost = false;
    // A reopening from inside a callback arrives with a depth above 0 and keeps the old hooks; a
    // later opening at depth 0 frees them.
    if (m_dispatchDepth == 0)
        m_retiredHooks.clear();
    if (QAbstractEventDispatcher::instance()) {
        m_hooks = std::make_unique<EventHooks>(m_fd, *this);
        // This first reading also shows whether the device has modem lines at all; the timer runs
        // only if it does.
        pollModemLines();
        if (m_modemLines >= 0)
            m_hooks->modemTimer.start();
    }
    return true;
}

void CommControl::closePort()
{
    // Stopped before the descriptor closes, since its number can be reused and the notifiers would
    // then watch another file. Moved aside, not deleted, because this call may come from one of
    // their own signals.
    if (m_hooks) {
        m_hooks->stop();
        m_retiredHooks.push_back(std::move(m_hooks));
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_inBuffer.clear();
    m_outBuffer.clear();
}

void CommControl::pullInput()
{
    if (!PortOpen())
        return;
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_inBuffer.insert(m_inBuffer.end(), chunk, chunk + n);
            continue;
        }
        // An interrupted read ends the loop as well; the bytes left wait for the next call.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // A raw line reads 0 when nothing waits, and also after a hang-up, which only poll tells apart;
        // a pulled device or a closed pseudo-terminal reads EIO for ever.
        if (n < 0 || hungUp(m_fd))
            deviceLost();
        break;
    }
}

int CommControl::InBufferCount()
{
    pullInput();
    return static_cast<int>(m_inBuffer.size());
}

std::vector<std::uint8_t> CommControl::Input()
{
    pullInput();
    return std::exchange(m_inBuffer, {});
}

bool CommControl::Output(std::span<const std::uint8_t> bytes)
{
    if (!PortOpen())
        return false;
    // Bytes queue behind those still unsent, which keeps their order. A true result means
    // accepted, not transmitted.
    m_outBuffer.insert(m_outBuffer.end(), bytes.begin(), bytes.end());
    flushOutput();
    return true;
}

void CommControl::flushOutput()
{
    while (!m_outBuffer.empty()) {
        const ssize_t n = ::write(m_fd, m_outBuffer.data(), m_outBuffer.size());
        if (n <= 0) {
            // A lasting error drops the queue, which also lets the write notifier go quiet below.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                m_outBuffer.clear();
            break;
        }
        m_outBuffer.erase(m_outBuffer.begin(), m_outBuffer.begin() + n);
    }
    // Enabled only while bytes wait, as a writable descriptor would otherwise wake the event loop
    // without end.
    if (m_hooks)
        m_hooks->writeNotifier.setEnabled(!m_outBuffer.empty());
}

int CommControl::OutBufferCount()
{
    if (!PortOpen())
        return 0;
    flushOutput();
    int queued = 0;
    if (ioctl(m_fd, TIOCOUTQ, &queued) != 0)
        queued = 0;
    // Adds what the kernel has yet to send to what it has not yet taken: 10 bytes here and 20 in
    // the driver count as 30.
    return static_cast<int>(m_outBuffer.size()) + queued;
}

void CommControl::pollModemLines()
{
    int lines = 0;
    if (ioctl(m_fd, TIOCMGET, &lines) != 0) {
        // Lines that could be read before and cannot now: the device is gone (a hung-up tty gives EIO).
        const bool polled = m_modemLines >= 0;
        m_modemLines = -1;
        if (m_hooks)
            m_hooks->modemTimer.stop();
        if (polled)
            deviceLost();
        return;
    }
    const int before = m_modemLines;
    m_modemLines = lines;
    if (before < 0)
        return;
    // XOR leaves the lines that differ: CTS and DSR before, only DSR now, leaves CTS and raises
    // comEvCTS alone.
    const int changed = before ^ lines;
    const std::pair<int, int> watched[] = {{TIOCM_CTS, comEvCTS}, {TIOCM_DSR, comEvDSR}, {TIOCM_CD, comEvCD}};
    for (const auto& [line, event] : watched) {
        // Checked for each line, because the handler of an earlier event may have closed the port.
        if ((changed & line) && PortOpen())
            raiseCommEvent(event);
    }
}

// Reported once per opening; the port stays open until its owner closes it, and reads give nothing.
void CommControl::deviceLost()
{
    // Comes before the check for an earlier report, since a hung-up descriptor stays readable and
    // would keep firing.
    if (m_hooks)
        m_hooks->stop();
    if (m_deviceLost)
        return;
    // Set before the event, so a handler that reads again and meets the same hang-up does not
    // raise it twice.
    m_deviceLost = true;
    raiseCommEvent(comEvCTS);
}

// The handler may close or reopen the port; hooks it retires stay alive until no callback runs.
void CommControl::raiseCommEvent(int event)
{
    m_commEvent = event;
    // Counted here as well, since a hang-up can be found by a direct call such as Input, outside
    // any hook's callback.
    ++m_dispatchDepth;
    if (m_onComm)
        m_onComm(event);
    --m_dispatchDepth;
}

} // namespace platform
