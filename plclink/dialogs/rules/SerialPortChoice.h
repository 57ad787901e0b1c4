// The RS232 and USB dialogs without their widgets: which ports they list, what the serial settings
// text preselects, and what OK and "Set PLC" do to the program's serial ports.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plclink {

// One entry of a port list: its text and the port it stands for.
struct PortEntry {
    std::string text;
    int port = 0;
};

// The RS232 list: "COM<n>" for every existing port 1 to 30 that is not a USB virtual COM port.
std::vector<PortEntry> Rs232PortEntries();
// The USB list: "COM<n>  USB" for every existing port 1 to 16 that is one, once for each time the
// USB ports name it.
std::vector<PortEntry> UsbPortEntries();
// The entry of the port, else the first; none for an empty list.
std::optional<std::size_t> PreselectedPort(const std::vector<PortEntry>& entries, int port);
// The port an entry's text gives: the number of its characters 4 and 5.
int PortOfEntryText(const std::string& text);

// The lists of the serial format, in the dialog's order.
inline constexpr const char* kSerialRates[] = {"9600", "19200", "28800", "38400", "57600", "115200"};
inline constexpr const char* kDataBits[] = {"7", "8"};
inline constexpr const char* kParities[] = {"N", "E", "O"};
inline constexpr const char* kStopBits[] = {"1", "2"};

// The chosen entry of each list; none where a value had no entry.
struct SerialFormat {
    std::optional<std::size_t> rate, dataBits, parity, stopBits;
};
// The entries a settings text such as "57600,n,8,1" selects: the rate before the first comma, the
// parity, data and stop bits the single characters 1, 3 and 5 places after it.
SerialFormat SerialFormatOfSettings(const std::string& settings);
// Rate, parity, data bits and stop bits joined with ","; a list without a choice gives an empty part.
std::string SettingsOfSerialFormat(const SerialFormat& format);

// RS232 OK: selects RS232, closes the port, takes the chosen port (an empty list keeps the current
// one), tests it and puts the previous port back when the test fails, then takes the format.
void ConfirmRs232Port(std::optional<int> chosenPort, const SerialFormat& format);
// "Set PLC": selects RS232, asks the controller to switch to the chosen rate, follows it and checks
// the link with up to 20 status requests. Ignored while an operation runs; false then.
bool SetRs232PlcRate(const SerialFormat& format);
// USB OK: selects USB, closes the port, takes the chosen one when it exists, checks it and puts the
// previous one back when the check fails.
void ConfirmUsbPort(std::optional<int> chosenPort);

} // namespace plclink
