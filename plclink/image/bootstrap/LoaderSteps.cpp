/*
 * Brings up the bootstrap loader in three steps, each sending one file. Step 1 waits until the
 * controller identifies itself and sends raw data bytes; step 2 sends raw bytes with a pause after
 * each line and then asks for a handshake; step 3 sends the lines as text and has each one
 * confirmed. Each step first resolves its file name, which is kept in a global and may be replaced
 * by the full path or cleared. BootstrapRun calls the steps in order and goes on after lsDone
 * alone.
 */
#include "plclink/image/bootstrap/LoaderSteps.h"

#include "platform/comm/CommControl.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/ControllerSelect.h"
#include "plclink/image/bootstrap/LoaderLink.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/link/serial/SerialReads.h"

#include <optional>
#include <vector>

namespace plclink {

namespace {

constexpr int kIdentifyAttempts = 10;
constexpr std::uint32_t kIdentifyWaitMs = 500;
constexpr std::uint8_t kLoaderIdent = 0xD5;
constexpr std::uint8_t kLoaderIdentAlternative = 0xC5;
constexpr std::uint8_t kHandshakeRequest = 0xAA;
constexpr std::uint8_t kHandshakeAnswer = 0x55;
constexpr std::uint32_t kHandshakeWaitMs = 1000;
constexpr std::uint32_t kLineGapMs = 10;
constexpr std::uint32_t kLoaderLineWaitMs = 500;

// The two type digits stand behind the colon, the length and the address, at index 7; "00" is a
// data record.
bool isDataLine(const std::string& line) { return line.size() >= 9 && line.compare(7, 2, "00") == 0; }

// The start every step shares: lsDone when the step goes on with the file it names (found as named
// or in the program folder, and then so named); else the step's result. A name found nowhere is cleared.
LoaderStepResult findLoaderFile(Feedback& feedback, std::string& name)
{
    if (name.empty())
        return lsNothingDone;
    // The name is a reference to the step's global, so the path found here is also the one used by
    // the next run.
    if (!FileExists(name))
        name = AppFolderPath(name);
    if (!CheckFileToRead(feedback, name)) {
        name.clear();
        return lsFailed;
    }
    return lsDone;
}

void startStep(Feedback& feedback, int step, std::int32_t length)
{
    feedback.showStatus(LoaderStepStatus(step, length));
    feedback.showProgress(static_cast<std::int32_t>(length));
}

// Asked after OpenRs232Port, whose call gives the steps no result to test.
bool portOpened(LinkContext& link)
{
    SerialPorts* ports = link.ports;
    return ports && ports->MSComm1().PortOpen();
}

// Sends a zero byte up to 10 times and waits 500 ms for each answer, about 5 seconds in all. A
// byte other than the two idents counts as no answer and leads to the next attempt.
bool identifyLoader(LinkContext& link)
{
    for (int attempt = 0; attempt < kIdentifyAttempts; ++attempt) {
        SendSerialFrame(link, ByteArray{0});
        std::uint8_t answer = 0;
        if (ReadSerialByte(link, answer, kIdentifyWaitMs) &&
            (answer == kLoaderIdent || answer == kLoaderIdentAlternative))
            return true;
    }
    return false;
}

// Sends the data bytes of every data line until the end or a cancel; gapMs after each line.
void sendLoaderData(LinkContext& link, const std::vector<std::string>& lines, std::uint32_t gapMs)
{
    std::int32_t sent = 0;
    for (const std::string& line : lines) {
        if (link.cancel.requested())
            break;
        link.feedback.processWindowEvents();
        if (isDataLine(line))
            SendH86LineData(link, line);
        // Counted for lines that are not sent as well, so the display moves with the file.
        sent += GetH86DataLength(line);
        link.feedback.updateProgress(sent, sent);
        if (gapMs > 0)
            link.feedback.waitMs(gapMs);
    }
}

} // namespace

// The lines are copied because the views point into text, which ends with this function. A file
// that cannot be read gives an empty list, the same as an empty file.
std::vector<std::string> LoaderFileLines(const std::string& path)
{
    std::vector<std::string> lines;
    if (const std::optional<std::string> text = ReadAnsiTextFile(path))
        for (const std::string_view line : SplitLines(*text))
            lines.emplace_back(line);
    return lines;
}

// The range function also fills in the lowest address and the end, which are not needed here.
std::optional<std::int32_t> H86AddressSpan(const std::string& path)
{
    std::int32_t span = 0;
    Address lowest = 0;
    std::uint64_t end = 0;
    if (!GetH86AddressRange(path, span, lowest, end))
        return std::nullopt;
    return span;
}

std::string LoaderStepStatus(int step, std::int32_t length)
{
    return "Bootstrap Loader Step" + std::string(" ") + std::to_string(step) + ": " + NumberWithSignPlace(length) +
           " Bytes";
}

LoaderStepResult RunLoaderStep1(LinkContext& link)
{
    // Here lsDone means that the file was found and the step may go on; any other value is already
    // the step's result.
    if (const LoaderStepResult start = findLoaderFile(link.feedback, gBootstrapFile1); start != lsDone)
        return start;
    const std::string path = gBootstrapFile1;
    const std::optional<std::int32_t> span = H86AddressSpan(path);
    if (!span)
        return lsFailed;
    startStep(link.feedback, 1, *span);
    // Must come before the port is opened below, because SendControllerSelect changes the settings
    // and leaves the port closed.
    if (gBootstrapAutoMode)
        SendControllerSelect(link, gExtendedController ? 4 : 1);
    OpenRs232Port(link.ports, link.feedback, false);
    LoaderStepResult result = lsFailed;
    if (portOpened(link)) {
        // Drops bytes received earlier, which could otherwise be read as the loader's ident.
        EmptyLoaderInput(link);
        if (identifyLoader(link)) {
            sendLoaderData(link, LoaderFileLines(path), 0);
            result = lsDone;
        } else if (link.cancel.requested()) {
            result = lsCancelled;
        }
    }
    link.feedback.hideProgress();
    return result;
}

LoaderStepResult RunLoaderStep2(LinkContext& link)
{
    if (const LoaderStepResult start = findLoaderFile(link.feedback, gBootstrapFile2); start != lsDone)
        return start;
    const std::string path = gBootstrapFile2;
    const std::optional<std::int32_t> span = H86AddressSpan(path);
    if (!span)
        return lsFailed;
    OpenRs232Port(link.ports, link.feedback, false);
    startStep(link.feedback, 2, *span);
    LoaderStepResult result = lsFailed;
    if (portOpened(link)) {
        EmptyLoaderInput(link);
        // The 10 ms after each line give the receiver time, since nothing confirms the raw bytes
        // until the handshake.
        sendLoaderData(link, LoaderFileLines(path), kLineGapMs);
        // Emptied again so that a byte received during the transfer is not taken for the handshake
        // answer.
        EmptyLoaderInput(link);
        SendSerialFrame(link, ByteArray{kHandshakeRequest});
        std::uint8_t answer = 0;
        // A cancel is reported as such if the loader answered with 0x55; without that answer the
        // step has failed, cancelled or not.
        if (ReadSerialByte(link, answer, kHandshakeWaitMs) && answer == kHandshakeAnswer)
            result = link.cancel.requested() ? lsCancelled : lsDone;
    }
    link.feedback.hideProgress();
    return result;
}

LoaderStepResult RunLoaderStep3(LinkContext& link)
{
    if (const LoaderStepResult start = findLoaderFile(link.feedback, gBootstrapFile3); start != lsDone)
        return start;
    const std::string path = gBootstrapFile3;
    const std::vector<std::string> lines = LoaderFileLines(path);
    std::int32_t total = 0;
    // The scale is the sum of the data lengths, not the address span of steps 1 and 2, so the
    // progress ends exactly at the total.
    for (const std::string& line : lines)
        total += GetH86DataLength(line);
    link.feedback.showStatus(LoaderStepStatus(3, total));
    OpenRs232Port(link.ports, link.feedback, false);
    link.feedback.showProgress(total);
    // A port that did not open counts as a failed line, so the loop does not start and the step
    // returns lsFailed.
    bool lineFailed = !portOpened(link);
    std::int32_t sent = 0;
    for (std::size_t i = 0; i < lines.size() && !link.cancel.requested() && !lineFailed; ++i) {
        link.feedback.processWindowEvents();
        // All lines go out as text, address and end records included. With three attempts of 500
        // ms each, a line the loader never confirms costs about 1.5 seconds of waiting.
        lineFailed = !SendCheckedLine(link, lines[i], kLoaderLineWaitMs);
        sent += GetH86DataLength(lines[i]);
        link.feedback.updateProgress(sent, sent);
    }
    link.feedback.hideProgress();
    link.feedback.showStatus("");
    // Tested before the cancel, so a line that failed while the user cancelled is still reported
    // as a failure.
    if (lineFailed)
        return lsFailed;
    return link.cancel.requested() ? lsCancelled : lsDone;
}

} // namespace plclink
