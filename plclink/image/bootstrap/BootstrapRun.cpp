/*
 * Drives a complete bootstrap run over RS232, either to program a file into flash or to execute
 * one command word. Both entry points prepare the interface, then run the loader steps in order,
 * and the first step that does not return lsDone ends the run. Step 4 looks at gBootstrapCmdActive
 * to choose between the two jobs, so that flag and the word must be set before the steps start.
 * Programming erases the needed sectors, switches the flash programmer to program mode and sends
 * the file line by line with a check of each answer. The step number and result come back together
 * and are turned into messages and a bool.
 */
#include "plclink/image/bootstrap/BootstrapRun.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/FlashSectors.h"
#include "plclink/image/bootstrap/LoaderLink.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/serial/SerialLink.h"

#include <array>

namespace plclink {

namespace {

constexpr std::uint32_t kProgramCommandMs = 2000;
constexpr std::uint32_t kFlashLineWaitMs = 4000;
constexpr std::uint32_t kCrcCommandMs = 6000;
constexpr std::uint32_t kEndCommandMs = 2000;
constexpr std::uint32_t kHardwareTestSettleMs = 2000;
constexpr std::uint32_t kHardwareTestAnswerMs = 1000000;
constexpr std::int32_t kEraseAnimationSteps = 40;
constexpr std::uint32_t kEraseAnimationMs = 20;
constexpr char kEraseWordPrefix[] = "FLASH_ERASE_";

using LoaderStep = LoaderStepResult (*)(LinkContext&);
// The order is the run order, and index + 1 is the step number reported to the user. Step 4 is not
// in the table because it also takes the program file.
constexpr std::array<LoaderStep, 3> kLoaderSteps = {RunLoaderStep1, RunLoaderStep2, RunLoaderStep3};

struct RunEnd {
    int step = 0; // 1 to 4: the last step run
    LoaderStepResult result = lsNothingDone;
};

// Stops at the first step that does not return lsDone, so a failure in the second table entry
// comes back as step 2 with its result and step 4 is not run.
RunEnd runSteps(LinkContext& link, const std::string& programFile)
{
    RunEnd end;
    for (std::size_t i = 0; i < kLoaderSteps.size(); ++i) {
        end = {static_cast<int>(i) + 1, kLoaderSteps[i](link)};
        if (end.result != lsDone)
            return end;
    }
    return {4, RunLoaderStep4(link, programFile)};
}

// Items both runs start with; false when the RS232 link is not there.
bool prepareRun(LinkContext& link)
{
    if (link.interface != ifRs232)
        return false;
    OpenInterface(link);
    // OpenInterface reports through this flag, so it has to be read after the call.
    if (!gInterfaceReady)
        return false;
    gDlFile.Enabled = true;
    for (FileArea* area : {&gFileFlashFile, &gUserFlashFile, &gDataFlashFile, &gEepromFile, &gPlcParameterFile})
        area->Enabled = false;
    return true;
}

// Auto mode makes step 1 send the controller selection and makes programFlash finish with "!END".
// Other variants keep the modes they have.
void forceAutoModeInVariant3(LinkContext& link)
{
    if (link.variant != pvTricore)
        return;
    gBootstrapMode = false;
    gBootstrapAutoMode = true;
    StateChanged(ShownState::ProtocolMenus);
}

// Sends any command text, not just the end command; true when the loader echoed it within the
// time-out.
bool endEcho(LinkContext& link, const char* command, std::uint32_t timeoutMs)
{
    return SendEchoedCommand(link, StringToBytes(command), timeoutMs);
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Lines of the programmed file that the flash programmer does not take: start address records and
// the identity record at address 0000.
bool isSkippedRecord(const std::string& line)
{
    if (line.size() < 9)
        return false;
    // The key is the four address digits and the two type digits behind the colon and the length:
    // ":04000005..." gives "000005". A record of these types at another address is not skipped.
    const std::string key = line.substr(3, 6);
    return key == "000003" || key == "0000CC" || key == "000005";
}

// Reports the outcome by message box and returns lsNothingDone either way. BootstrapCommandRun
// clears gActionCommand for lsDone alone, so it is cleared here.
LoaderStepResult eraseSectorWord(LinkContext& link, const std::string& word)
{
    // At most two characters after the prefix are read, as a decimal number: "FLASH_ERASE_12"
    // gives 1, then 1 * 10 + 2 = 12. The caller has checked the prefix, so substr cannot start
    // past the end.
    const std::string digits = word.substr(std::string(kEraseWordPrefix).size(), 2);
    int sector = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            break;
        sector = sector * 10 + (c - '0');
    }
    // The word's decimal number becomes hex text for the command, and false selects the first
    // sector table.
    const bool erased = EraseFlashSector(link, DWordToHex(sector), false);
    endEcho(link, "!END", kEndCommandMs);
    gActionCommand = false;
    if (erased)
        link.feedback.showInfo("Done");
    else
        link.feedback.showWarning("Failed");
    return lsNothingDone;
}

LoaderStepResult hardwareTest(LinkContext& link, const std::string& word)
{
    link.feedback.showStatus("Hardware Test: " + word);
    link.feedback.waitMs(kHardwareTestSettleMs);
    ByteArray answer;
    // The wait is 1000000 ms, over 16 minutes. Bytes are shown if an answer ending in "#" came;
    // the step result does not depend on it.
    if (SendMonitorCommand(link, StringToBytes(word + "!"), kHardwareTestAnswerMs, answer))
        ShowBytes(link.feedback, HardwareTestResultBytes(link, answer, word));
    link.feedback.showStatus("");
    return lsDone;
}

// Steps 1 to 3 have already started the loader when this runs, so words that need nothing more
// just return. The choice of result matters: lsDone makes BootstrapCommandRun clear
// gActionCommand, while lsNothingDone leaves it alone.
LoaderStepResult runCommandWord(LinkContext& link)
{
    const std::string word = gBootstrapCmdWord.empty() ? "RAMCHECK" : gBootstrapCmdWord;
    if (word == "GOTOBOOTLOADER" || word == "GOTORTS")
        return lsNothingDone;
    if (word == "MONITOR")
        return lsDone;
    if (startsWith(word, kEraseWordPrefix))
        return eraseSectorWord(link, word);
    return hardwareTest(link, word);
}

// Programs the lines until one fails for good or a cancel; false when one failed.
bool programLines(LinkContext& link, const std::vector<std::string>& lines)
{
    std::int32_t sent = 0;
    for (const std::string& line : lines) {
        // A cancel leaves the loop as if all went well; programFlash asks for the cancel itself
        // when it forms its result.
        if (link.cancel.requested())
            break;
        link.feedback.processWindowEvents();
        if (!isSkippedRecord(line) && !SendCheckedLine(link, line, kFlashLineWaitMs))
            return false;
        sent += GetH86DataLength(line);
        link.feedback.updateProgress(sent, sent);
    }
    return true;
}

LoaderStepResult programFlash(LinkContext& link, const std::string& path)
{
    if (path.empty())
        return lsNothingDone;
    if (!CheckFileToRead(link.feedback, path))
        return lsFailed;
    // The span is worked out before anything is erased, so a file without a usable address range
    // leaves the flash as it was.
    const std::optional<std::int32_t> length = H86AddressSpan(path);
    if (!length)
        return lsFailed;
    const std::int32_t span = *length;
    // During the erase the progress display runs as a timed animation; the byte scale replaces it
    // once lines are sent.
    if (link.variant == pvTricore) {
        link.feedback.showProgress(kEraseAnimationSteps);
        link.feedback.stepBusyProgress(true);
        link.feedback.startBusyTimer(kEraseAnimationMs);
    }
    // The order inside this expression matters: EraseUsedSectors sets gLastEraseExtended, which
    // then picks the program command, and a failed erase keeps that command from being sent.
    const bool prepared =
        EraseUsedSectors(link, path) && endEcho(link, gLastEraseExtended ? "!PROG_EXT" : "!PROG", kProgramCommandMs);
    if (!prepared) {
        link.feedback.stopBusyTimer();
        link.feedback.hideProgress();
        ClearSectorMarks(link);
        return lsFailed;
    }
    link.feedback.showStatus(LoaderStepStatus(4, span));
    link.feedback.stopBusyTimer();
    link.feedback.showProgress(span);
    OpenRs232Port(link.ports, link.feedback, false);
    // A failed line does not return at once, because the CRC and end commands below still have to
    // go out.
    bool failed = !programLines(link, LoaderFileLines(path));
    if (gWithCrc) {
        link.feedback.showStatus("Bootstrap Loader Step 4: ");
        if (!endEcho(link, "!CRC", kCrcCommandMs))
            failed = true;
    }
    // The echo of the end command does not affect the result.
    if (gBootstrapAutoMode)
        endEcho(link, "!END", kEndCommandMs);
    link.feedback.hideProgress();
    ClearSectorMarks(link);
    // Failure is tested first, so a run that both failed and was cancelled reports lsFailed.
    if (failed)
        return lsFailed;
    return link.cancel.requested() ? lsCancelled : lsDone;
}

} // namespace

// For "RAMCHECK" the echo is 8 + 1 = 9 bytes: an answer of 12 bytes gives the last 3, one of 20
// bytes gives 7, or 9 in the Tricore variant. An answer no longer than the echo gives an empty
// array.
ByteArray HardwareTestResultBytes(LinkContext& link, ByteView answer, const std::string& word)
{
    const std::size_t echo = word.size() + 1;
    const std::size_t shown = link.variant == pvTricore ? 9 : 7;
    if (answer.size() <= echo)
        return {};
    const auto from = answer.begin() + static_cast<std::ptrdiff_t>(echo);
    return ByteArray(from, from + static_cast<std::ptrdiff_t>(std::min(shown, answer.size() - echo)));
}

LoaderStepResult RunLoaderStep4(LinkContext& link, const std::string& programFile)
{
    return gBootstrapCmdActive ? runCommandWord(link) : programFlash(link, programFile);
}

bool BootstrapDownload(LinkContext& link, const std::string& programFile)
{
    if (!prepareRun(link))
        return false;
    forceAutoModeInVariant3(link);
    // gBootstrapCmdActive must be false here, or step 4 would execute a command word instead of
    // programming the file.
    const RunEnd end = runSteps(link, programFile);
    const std::string step = NumberWithSignPlace(end.step);
    switch (end.result) {
    case lsDone: link.feedback.showStatus("Bootstrap Loader: Download successful"); return true;
    case lsCancelled: link.feedback.showStatus("Bootstrap Loader: Download cancelled"); return false;
    // A step returns this when its file name is empty; the warning names the step. Both warning
    // cases go on to the failure status below.
    case lsNothingDone: link.feedback.showWarning("No file name for Load" + step); break;
    case lsFailed: link.feedback.showWarning("Error in Load" + step); break;
    }
    link.feedback.showStatus("Bootstrap Loader: Download failed");
    return false;
}

bool BootstrapCommandRun(LinkContext& link, const std::string& word)
{
    if (!prepareRun(link))
        return false;
    // Step 4 reads both globals, so they are set before the steps run.
    gBootstrapCmdActive = true;
    gBootstrapCmdWord = word;
    forceAutoModeInVariant3(link);
    // Step 4 of a command run executes the word; it programs no file.
    const RunEnd end = runSteps(link, {});
    if (end.step == 4 && end.result == lsDone)
        gActionCommand = false;
    // Reset after any outcome of the steps, so that a later download takes the programming branch;
    // the menus are told last, when the modes have their final values.
    gBootstrapCmdActive = false;
    gBootstrapMode = false;
    gBootstrapAutoMode = false;
    StateChanged(ShownState::ProtocolMenus);
    // lsNothingDone counts as success because the sector erase and the GOTO words end with it.
    return end.result == lsNothingDone || end.result == lsDone;
}

} // namespace plclink
