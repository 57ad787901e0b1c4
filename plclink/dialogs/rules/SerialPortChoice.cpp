/*
 * Lists the COM ports for the RS232 and USB dialogs, translates between a settings text and list
 * indexes, and puts a chosen port into use. Reading and writing a settings text go through the
 * same entry arrays, so a text read and written again comes out in the lists' own spelling. Both
 * confirm functions select their interface first and then hand over to takePort, which leaves its
 * result in gInterfaceReady. Without program serial ports, confirming changes nothing.
 */
#include "plclink/dialogs/rules/SerialPortChoice.h"

#include "platform/comm/CommControl.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/link/serial/UsbComPorts.h"
#include "plclink/link/services/ControllerServiceLayouts.h"
#include "plclink/link/services/ControllerServices.h"

#include <algorithm>
#include <iterator>

namespace plclink {

namespace {

constexpr int kLastRs232Port = 30;
constexpr int kLastUsbPort = 16;
constexpr int kStatusTries = 20;

// Numeric lists compare by leading number, the others by exact text, so letters must already be in
// upper case. An empty value is ruled out first and never matches a numeric entry.
template <std::size_t N>
std::optional<std::size_t> entryOf(const char* const (&entries)[N], const std::string& value, bool numeric)
{
    for (std::size_t i = 0; i < N; ++i) {
        const std::string entry = entries[i];
        if (numeric ? !value.empty() && LeadingNumber(value) == LeadingNumber(entry) : value == entry)
            return i;
    }
    return std::nullopt;
}

template <std::size_t N>
std::string entryText(const char* const (&entries)[N], const std::optional<std::size_t>& index)
{
    return index && *index < N ? entries[*index] : "";
}

// The bounds test keeps substr from throwing on a position past the end of a short text.
std::string characterAfter(const std::string& text, std::size_t position)
{
    return position < text.size() ? text.substr(position, 1) : "";
}

// Closes the port and takes the chosen one (none: the port stays); when the check fails the previous
// port is put back. gInterfaceReady tells the check's result.
void takePort(SerialPorts& ports, platform::CommControl& comm, void (*close)(SerialPorts*),
              std::optional<int> chosenPort, bool (*check)(SerialPorts*, Feedback&))
{
    close(&ports);
    const int previous = comm.CommPort();
    if (chosenPort)
        comm.setCommPort(*chosenPort);
    // The check also runs when no port was chosen, then on the port already set.
    gInterfaceReady = check(&ports, InstalledFeedback());
    if (!gInterfaceReady)
        comm.setCommPort(previous);
}

} // namespace

std::vector<PortEntry> Rs232PortEntries()
{
    const ByteArray usb = FindUsbComPorts();
    std::vector<PortEntry> entries;
    for (int port = 1; port <= kLastRs232Port; ++port)
        if (ComPortExists(port) && std::find(usb.begin(), usb.end(), port) == usb.end())
            entries.push_back({"COM" + std::to_string(port), port});
    return entries;
}

std::vector<PortEntry> UsbPortEntries()
{
    const ByteArray usb = FindUsbComPorts();
    std::vector<PortEntry> entries;
    for (int port = 1; port <= kLastUsbPort; ++port) {
        if (!ComPortExists(port))
            continue;
        for (auto n = std::count(usb.begin(), usb.end(), port); n > 0; --n)
            entries.push_back({"COM" + std::to_string(port) + "  USB", port});
    }
    return entries;
}

std::optional<std::size_t> PreselectedPort(const std::vector<PortEntry>& entries, int port)
{
    if (entries.empty())
        return std::nullopt;
    const auto it = std::find_if(entries.begin(), entries.end(), [port](const PortEntry& e) { return e.port == port; });
    // Index 0 is valid here because the empty list has already returned.
    return it == entries.end() ? 0 : static_cast<std::size_t>(std::distance(entries.begin(), it));
}

// Two characters are enough because the lists end at 30 and 16: "COM12  USB" gives "12", and a
// text of three characters or fewer gives 0.
int PortOfEntryText(const std::string& text) { return text.size() > 3 ? LeadingNumber(text.substr(3, 2)) : 0; }

SerialFormat SerialFormatOfSettings(const std::string& settings)
{
    const std::size_t comma = settings.find(',');
    const std::string rate = settings.substr(0, comma);
    SerialFormat format;
    format.rate = entryOf(kSerialRates, rate, true);
    if (comma == std::string::npos)
        return format;
    // For "57600,n,8,1" the comma is at 5, so positions 6, 8 and 10 are read, giving rate 4,
    // parity 0, data bits 1 and stop bits 0.
    format.parity = entryOf(kParities, UpperCase(characterAfter(settings, comma + 1)), false);
    format.dataBits = entryOf(kDataBits, characterAfter(settings, comma + 3), true);
    format.stopBits = entryOf(kStopBits, characterAfter(settings, comma + 5), true);
    return format;
}

std::string SettingsOfSerialFormat(const SerialFormat& format)
{
    return entryText(kSerialRates, format.rate) + "," + entryText(kParities, format.parity) + "," +
           entryText(kDataBits, format.dataBits) + "," + entryText(kStopBits, format.stopBits);
}

void ConfirmRs232Port(std::optional<int> chosenPort, const SerialFormat& format)
{
    if (SerialPorts* ports = ProgramSerialPorts()) {
        SelectInterface(ifRs232);
        takePort(*ports, ports->MSComm1(), CloseRs232Port, chosenPort, TestComPort);
        // The format is set after the check and whatever its result.
        ports->MSComm1().setSettings(SettingsOfSerialFormat(format));
    }
}

bool SetRs232PlcRate(const SerialFormat& format)
{
    SerialPorts* ports = ProgramSerialPorts();
    if (gBusy || !ports || !format.rate)
        return false;
    SelectInterface(ifRs232);
    LinkContext link = StartLink(ifRs232);
    const BusyHold busy(link.feedback);
    const BusyPointer pointer(link.feedback);
    // The controller gets the list index, 4 for "57600", and gets it before the port's own
    // settings change.
    SetRs232Baudrate(link, static_cast<std::uint8_t>(*format.rate));
    ports->MSComm1().setSettings(SettingsOfSerialFormat(format));
    std::string status;
    // The first status that is read ends the loop; true is returned even when no attempt succeeds.
    for (int attempt = 0; attempt < kStatusTries && !ReadPlcStatus(link, status); ++attempt) {
    }
    return true;
}

void ConfirmUsbPort(std::optional<int> chosenPort)
{
    // A port that has gone counts as no choice, so the current port is kept and checked.
    if (chosenPort && !ComPortExists(*chosenPort))
        chosenPort.reset();
    if (SerialPorts* ports = ProgramSerialPorts()) {
        SelectInterface(ifUsb);
        takePort(*ports, ports->MSComm2(), CloseUsbPort, chosenPort, CheckUsbComPort);
    }
}

} // namespace plclink
