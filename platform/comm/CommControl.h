// The serial-port control of PlcLink's main window: the MSComm properties the link uses, on termios.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Comm events raised through the OnComm callback (the values the control reports in CommEvent).
enum CommEventCode : int {
    comEvCTS = 3,
    comEvDSR = 4,
    comEvCD = 5,
};

enum HandshakeMode : int {
    comNone = 0,
    comXOnXoff = 1,
    comRTS = 2,
    comRTSXOnXOff = 3,
};

// COM port numbers name device paths. A number set here wins; otherwise the environment variable
// QEL_COM<n> (for example QEL_COM3=/dev/pts/4); otherwise /dev/ttyS<n-1>.
void setComPortPath(int port, const std::string& devicePath);
void clearComPortPaths();
std::string comPortPath(int port);

class CommControl {
public:
    CommControl();
    ~CommControl();
    CommControl(const CommControl&) = delete;
    CommControl& operator=(const CommControl&) = delete;

    int CommPort() const { return m_commPort; }
    // Refused (false) while the port is open or for a number below 1, as the control does.
    bool setCommPort(int port);

    const std::string& Settings() const { return m_settings; }
    // "baud,parity,data,stop", parity n/e/o/m/s in either case; false and no change for an invalid text.
    // Applied at once when the port is open.
    bool setSettings(const std::string& settings);

    int Handshaking() const { return m_handshaking; }
    void setHandshaking(int mode);
    bool RTSEnable() const { return m_rtsEnable; }
    void setRTSEnable(bool on);
    bool DTREnable() const { return m_dtrEnable; }
    void setDTREnable(bool on);

    bool PortOpen() const { return m_fd >= 0; }
    // The device went away under the open port (a hang-up, a read error); cleared by the next opening.
    bool DeviceLost() const { return m_deviceLost; }
    // Opening fails (false, lastError() tells why) when the device is missing, cannot take the
    // settings or is held by another user of this control. Closing never fails.
    bool setPortOpen(bool open);
    const std::string& lastError() const { return m_lastError; }

    // Bytes received and not yet taken; 0 while closed.
    int InBufferCount();
    // Takes every waiting byte.
    std::vector<std::uint8_t> Input();
    // Writes the bytes; what the device does not take at once is sent as it drains. False while closed.
    bool Output(std::span<const std::uint8_t> bytes);
    int OutBufferCount();

    int CommEvent() const { return m_commEvent; }
    // Called on the GUI thread with the event code when a modem line changes (polled every 100 ms
    // while an event loop runs; devices that cannot report their lines, such as pseudo-terminals, raise
    // none). A device that goes away under the open port (a failed poll, a hang-up, a read error)
    // raises comEvCTS once, as a pulled USB adapter's lines do.
    void setOnComm(std::function<void(int)> handler) { m_onComm = std::move(handler); }

private:
    struct EventHooks;
    bool applySettings();
    void applyModemLines();
    void pullInput();
    void flushOutput();
    void pollModemLines();
    void deviceLost();
    void raiseCommEvent(int event);
    void closePort();

    int m_commPort = 1;
    std::string m_settings = "57600,n,8,1";
    int m_handshaking = comNone;
    bool m_rtsEnable = false;
    bool m_dtrEnable = false;
    int m_fd = -1;
    std::string m_lastError;
    std::vector<std::uint8_t> m_inBuffer;
    std::vector<std::uint8_t> m_outBuffer;
    int m_commEvent = 0;
    int m_modemLines = -1;
    bool m_deviceLost = false;
    std::function<void(int)> m_onComm;
    std::unique_ptr<EventHooks> m_hooks;
    // Hooks of a closed port; freed only when no callback of theirs can be running.
    std::vector<std::unique_ptr<EventHooks>> m_retiredHooks;
    int m_dispatchDepth = 0;
};

} // namespace platform
