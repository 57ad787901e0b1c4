/*
 * Builds the table of command words that act on the controller, on the current file or on the run
 * itself. An entry joins a name, a kind, an effect and its usage text; words with a restricted
 * value also carry a refusal check, which yields nothing for a good value and the rule's text for
 * a bad one. Effects receive the value, the run's state and the operations, and return whether
 * they succeeded. They share global link state such as gCurrentFile and gInterfaceReady, so the
 * outcome of a file word depends on the words run before it.
 */
#include "plclink/app/commands/CommandValues.h"
#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/diag/controller/ControllerFileSystem.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/services/DebugServiceLayouts.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace plclink {

namespace {

constexpr std::uint32_t kNoCrcBootloaderWaitMs = 2000;
// Counts the first request too: one is sent at once, then up to 19 more.
constexpr int kStatusRequestsAfterRateChange = 20;
constexpr std::size_t kMessageLength = 255;

using Operation = bool (CommandOperations::*)();

// Adapts an operation without arguments to the effect's signature; the word's value and the run's
// state are dropped, so use it for words that take no value.
CommandWord runs(std::string word, WordKind kind, Operation operation)
{
    return {std::move(word), kind,
            [operation](const std::string&, CommandRunState&, CommandOperations& ops) { return (ops.*operation)(); }};
}

CommandWord word(std::string name, WordKind kind, WordEffect effect)
{
    return {std::move(name), kind, std::move(effect)};
}

// The word's line of the usage.
void describe(CommandWord& w, std::string does, std::string valueName, std::string takes)
{
    w.does = std::move(does);
    w.valueName = std::move(valueName);
    w.takes = std::move(takes);
}

// A rate the controller does not know would put it at 9600 while the PC moves to the rate.
std::optional<std::string> serialRateRefusal(const std::string& value)
{
    return OutsideRange(value, RangeOf(RangedValue::SerialRate));
}

// A bare /RESET has always been the warm reset and a bare /DELAY no pause; command files keep them. A
// mode is one digit: /RESET02 may mean the warm reset with a 2 stuck to it as well as the hard one.
std::optional<std::string> resetModeRefusal(const std::string& value)
{
    const std::string mode = Trim(value);
    if (mode.empty())
        return std::nullopt;
    const ValueRange& modes = RangeOf(RangedValue::ResetMode);
    // The length test comes first, so "02" is refused with the range's text although its number
    // could be in range, while " 2 " is trimmed to one digit and then checked against the range.
    return mode.size() == 1 ? OutsideRange(mode, modes) : modes.what;
}

std::optional<std::string> canRateRefusal(const std::string& value)
{
    return OutsideRange(value, RangeOf(RangedValue::CanRate));
}

std::optional<std::string> downloadIdRefusal(const std::string& value)
{
    return OutsideRange(value, RangeOf(RangedValue::DownloadId));
}

std::optional<std::string> statisticsRefusal(const std::string& value)
{
    return OutsideRange(value, RangeOf(RangedValue::Statistics));
}

std::optional<std::string> delayRefusal(const std::string& value)
{
    // A blank value passes here because the range check is meant for values that were given.
    if (Trim(value).empty())
        return std::nullopt;
    return OutsideRange(value, RangeOf(RangedValue::Pause));
}

std::string messageRule() { return "a message is at most " + std::to_string(kMessageLength) + " characters"; }

// A longer text would be cut off unseen.
std::optional<std::string> messageRefusal(const std::string& value)
{
    // A text of exactly 255 characters passes; 256 are refused.
    if (CharCount(value) <= kMessageLength)
        return std::nullopt;
    return messageRule();
}

constexpr char kCallRule[] = "a call is NAME(TYPE:VALUE;...), as in MYFB(INT:5;BOOL:1)";

// A call the request cannot be made of would fail only once the run reached it; the variant only
// places its bytes.
std::optional<std::string> functionBlockRefusal(const std::string& value)
{
    // A trial run: the request is built from a copy, so the caller's value stays as typed, and
    // then thrown away. What counts is whether it could be built at all.
    std::string call = value;
    if (FunctionBlockRequest(gProtocolVariant, call))
        return std::nullopt;
    return kCallRule;
}

constexpr char kWriteByteRule[] =
    "an address and a byte, both hexadecimal, the byte 0 to FF, as in /WRITEBYTE,82DAC0,1";

// The address and the byte behind /WRITEBYTE,, trimmed; nothing unless both are hexadecimal and the
// byte is one: a larger value would lose its high digits unseen.
std::optional<std::pair<std::string, std::string>> writeByteParts(const std::string& value)
{
    // Starts with one empty part so that back() is valid from the first character. "82DAC0,1"
    // gives two parts, "82DAC0" one and "1,2,3" three; the last two are refused by their count.
    std::vector<std::string> parts{{}};
    for (const char c : value) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // The count has to be tested first, because the later conditions index both parts.
    if (parts.size() != 2 || !IsHexNumber(Trim(parts[0])) || OutsideHexRange(parts[1], RangeOf(RangedValue::ByteValue)))
        return std::nullopt;
    return std::pair{Trim(parts[0]), Trim(parts[1])};
}

std::optional<std::string> writeByteRefusal(const std::string& value)
{
    if (writeByteParts(value))
        return std::nullopt;
    return kWriteByteRule;
}

// A file word works on the file /F named. Without one it would take the name that stands for no file
// chosen, in the program's folder, or a folder ("/F=" names the start folder).
bool fileNamed(const std::string& word)
{
    // Two cases count as no file: the placeholder name, and a path without a file name at its end.
    if (gCurrentFile != kUnchosenFile && !ExtractFileName(gCurrentFile).empty())
        return true;
    InstalledFeedback().showWarning("No file named: " + word + " needs /F=NAME before it");
    return false;
}

// A file word, which fails at once without a file named.
CommandWord onNamedFile(CommandWord fileWord)
{
    // The name and the old effect are moved or copied into the new lambda before it replaces
    // carryOut, so the wrapper owns what it calls and does not refer back to fileWord.
    fileWord.carryOut = [name = fileWord.word, effect = std::move(fileWord.carryOut)](
                            const std::string& value, CommandRunState& run, CommandOperations& ops) {
        // Without a file the effect is not run, and the word fails after the warning.
        return fileNamed(name) && effect(value, run, ops);
    };
    return fileWord;
}

// The transfer words give the next transfer the default file areas again, whatever their outcome.
void restoreFileOptions(CommandRunState& run)
{
    // Acts only if the run had set file areas. Clearing the flag makes a second call do nothing
    // until areas are set again.
    if (run.fileOptionsSet) {
        SetDefaultFileOptions();
        run.fileOptionsSet = false;
    }
}

std::optional<LoadedFile> loadCurrentFile(CommandOperations& ops)
{
    // The file is checked before loading; on failure the caller gets nothing and must not start a
    // transfer.
    if (!CheckFileToRead(InstalledFeedback(), gCurrentFile))
        return std::nullopt;
    return ops.loadDownloadFile();
}

bool downloadCurrentFile(CommandOperations& ops)
{
    const std::optional<LoadedFile> file = loadCurrentFile(ops);
    if (!file)
        return false;
    // A file with a runtime system is loaded through the bootloader, so the controller is sent
    // there and the link set up again before the download. In either bootstrap mode this detour is
    // skipped.
    if (file->hasRuntimeSystem && !gBootstrapMode && !gBootstrapAutoMode) {
        ops.gotoBootloader();
        // Without CRC there is a fixed pause of 2000 ms before reconnecting; with CRC the
        // reconnect follows directly.
        if (!gWithCrc)
            InstalledFeedback().waitMs(kNoCrcBootloaderWaitMs);
        ops.reconnectToBootloader();
    }
    // The word's result is that of the download alone.
    return ops.download(*file);
}

bool verifyCurrentFile(CommandOperations& ops)
{
    const std::optional<LoadedFile> file = loadCurrentFile(ops);
    return file && ops.verify(*file);
}

// A CSV data file is consumed by its download: the next file word needs a new /F.
void forgetCsvFile(CommandOperations& ops)
{
    if (!gCsvFile)
        return;
    // With the name emptied, fileNamed refuses the next file word until a new file is named. The
    // flag is cleared last, so later calls return at the top.
    gCurrentFile.clear();
    ops.setMainCaption("Download  ");
    gCsvFile = false;
}

bool uploadAreas(CommandOperations& ops)
{
    // The bootstrap modes upload over RS232 alone, so another interface is turned down before the
    // file or the controller is touched.
    if (gInterface != ifRs232 && (gBootstrapMode || gBootstrapAutoMode)) {
        InstalledFeedback().showWarning("For Bootstrap please use RS232");
        return false;
    }
    // The order matters, and the first failure ends the chain: the target file is checked before
    // the controller is asked, and the file options are checked once the identity and memory map
    // have been read.
    return CheckFileToWrite(InstalledFeedback(), gCurrentFile) && ops.readIdentityAndMemoryMap() &&
           CheckFileOptions(InstalledFeedback()) && ops.upload();
}

// A rate the controller refused leaves it at its own, so the PC stays there too. A port that does not
// open is not asked again.
bool changeSerialRate(const std::string& value, CommandOperations& ops)
{
    // The same check that guards the word's value, repeated so that an unfit rate is neither
    // converted nor sent.
    if (serialRateRefusal(value))
        return false;
    const std::int32_t rate = ReadNumber32(value);
    // The controller is told first, while both sides still share the old rate; moving the PC first
    // would cut off this very request.
    if (!ops.setRs232Baudrate(SerialBaudToCode(rate)))
        return false;
    SetRs232Rate(rate);
    // gInterfaceReady is read after the PC's rate was set, because that step can leave the port
    // closed. The first status request then tests the new rate.
    bool answered = gInterfaceReady && ops.readPlcStatus();
    // Each request waits out its time-out: a scripted run learns why it waits.
    if (!answered && gInterfaceReady)
        InstalledFeedback().tellWithoutDisplay("no answer at " + std::to_string(rate) + " bps; asking " +
                                               std::to_string(kStatusRequestsAfterRateChange - 1) + " times more");
    // Starts at 1 since one request was already made, which keeps the total at 20. It ends early
    // on an answer or when the interface stops being ready.
    for (int attempt = 1; attempt < kStatusRequestsAfterRateChange && !answered && gInterfaceReady; ++attempt)
        answered = ops.readPlcStatus();
    // Warns about silence on an open port; with the interface not ready the function just returns
    // false.
    if (!answered && gInterfaceReady)
        InstalledFeedback().showWarning(kCommunicationErrorText);
    return answered;
}

bool writeByte(const std::string& value, CommandOperations& ops)
{
    const auto parts = writeByteParts(value);
    if (!parts)
        return false;
    const Address address = ReadHexValue(parts->first);
    // The cast loses nothing, because writeByteParts lets through no value above FF.
    const auto byte = static_cast<std::uint8_t>(ReadHexValue(parts->second));
    return ops.writeByte(address, byte);
}

// Applies to the pvTricore variant with a ready interface; otherwise nothing changes and nothing
// is sent. The choice is recorded and the menus are told before the select command goes out, with
// 3 for the extended controller and 2 for the standard one. Both words that call it return true
// either way.
void connectController(bool extended, CommandOperations& ops)
{
    if (!gInterfaceReady || gProtocolVariant != pvTricore)
        return;
    gExtendedController = extended;
    StateChanged(ShownState::ProtocolMenus);
    ops.sendControllerSelect(extended ? 3 : 2);
}

// Entries are pushed and then described through w.back(), so a describe call must directly follow
// the push of its word; an entry slipped in between would receive the wrong usage text. Wrappers
// go around the word before it is pushed: onNamedFile demands a file, Taking and TakingToken
// attach the kind of value and its refusal check.
std::vector<CommandWord> makeActionWords()
{
    using enum WordKind;
    std::vector<CommandWord> w;
    w.push_back(
        word("/CONNECTMAINCONTROLLER", Action, [](const std::string&, CommandRunState&, CommandOperations& ops) {
            connectController(false, ops);
            return true;
        }));
    describe(w.back(), "talk to the standard controller of a two-board controller (variant 3)", "", "");
    w.push_back(
        word("/CONNECTEXTENDEDCONTROLLER", Action, [](const std::string&, CommandRunState&, CommandOperations& ops) {
            connectController(true, ops);
            return true;
        }));
    describe(w.back(), "talk to the extended controller of a two-board controller (variant 3)", "", "");
    // Only the controller's name changes case: the local path is the file as named.
    w.push_back(onNamedFile(
        word("/DOWNLOADFILE", ReadyAction, [](const std::string&, CommandRunState&, CommandOperations& ops) {
            // The local path comes first and the controller's name second; the upload below passes
            // them the other way round, source before target in both.
            return ops.downloadControllerFile(gCurrentFile, diag::ControllerFileName(gCurrentFile));
        })));
    describe(w.back(), "write the /F file into the controller's file system", "", "");
    w.push_back(
        onNamedFile(word("/UPLOADFILE", ReadyAction, [](const std::string&, CommandRunState&, CommandOperations& ops) {
            return ops.uploadControllerFile(diag::ControllerFileName(gCurrentFile), gCurrentFile);
        })));
    describe(w.back(), "read the controller file of the /F file's name into the /F file", "", "");
    w.push_back(runs("/TOBOOTLOADER", ReadyAction, &CommandOperations::gotoBootloader));
    describe(w.back(), "make the controller start its bootloader", "", "");
    w.push_back(runs("/TOBOOTSTRAPLOADER", ReadyAction, &CommandOperations::gotoBootstrapLoader));
    describe(w.back(), "make the controller start its bootstrap loader", "", "");
    // The transfer words check the interface themselves: their clean-up runs also when it is not ready.
    w.push_back(word("/DOWNLOAD", Action, [](const std::string&, CommandRunState& run, CommandOperations& ops) {
        // The result is kept instead of returned at once, so the clean-up below also follows a
        // failure. The conditions run left to right: without a ready interface there is no
        // complaint about a missing file, and without a file nothing is loaded.
        const bool result = gInterfaceReady && fileNamed("/DOWNLOAD") && downloadCurrentFile(ops);
        restoreFileOptions(run);
        // Only the download gives up a CSV file; upload and verify leave the name in place for the
        // next word.
        forgetCsvFile(ops);
        return result;
    }));
    describe(w.back(), "download the /F file into the controller", "", "");
    w.push_back(word("/UPLOAD", Action, [](const std::string&, CommandRunState& run, CommandOperations& ops) {
        const bool result = gInterfaceReady && fileNamed("/UPLOAD") && uploadAreas(ops);
        restoreFileOptions(run);
        return result;
    }));
    describe(w.back(), "upload the chosen areas into the /F file", "", "");
    w.push_back(word("/VERIFY", Action, [](const std::string&, CommandRunState& run, CommandOperations& ops) {
        const bool result = gInterfaceReady && fileNamed("/VERIFY") && verifyCurrentFile(ops);
        restoreFileOptions(run);
        return result;
    }));
    describe(w.back(), "compare the /F file with the controller", "", "");
    // Its value starts one character later than other words' (the command line's "=" is gone by now).
    w.push_back(
        Taking(WordValue::Text,
               word("/HARDWARETEST", Action, [](const std::string& value, CommandRunState&, CommandOperations& ops) {
                   // "AB" is passed on as "B". A value of one character or none becomes an empty
                   // text; the length test also keeps substr(1) from throwing on an empty value.
                   return ops.hardwareTest(value.size() > 1 ? value.substr(1) : std::string());
               })));
    describe(w.back(), "run the bootstrap loader's monitor command (from the second character on)", "TEXT", "any text");
    w.push_back(onNamedFile(runs("/ADDCHECKSUMANYFILE", Action, &CommandOperations::addChecksumAnyFile)));
    describe(w.back(), "add the checksum to the /F file, no controller needed", "", "");
    w.push_back(onNamedFile(runs("/ADDCHECKSUM", Action, &CommandOperations::addChecksum)));
    describe(w.back(), "add the checksum to the /F runtime-system file, no controller needed", "", "");
    w.push_back(runs("/IDENTITY", ReadyAction, &CommandOperations::identity));
    describe(w.back(), "show the controller's identity and state", "", "");
    w.push_back(runs("/RUN", ReadyAction, &CommandOperations::run));
    describe(w.back(), "start the controller program", "", "");
    w.push_back(runs("/STOP", ReadyAction, &CommandOperations::stop));
    describe(w.back(), "stop the controller program", "", "");
    w.push_back(TakingToken(word("/RESET", ReadyAction,
                                 [](const std::string& value, CommandRunState&, CommandOperations& ops) {
                                     // The check stands before the conversion, so ReadNumber16
                                     // sees a value that was accepted. The numeric words below
                                     // follow the same pattern.
                                     return !resetModeRefusal(value) && ops.reset(ReadNumber16(value));
                                 }),
                            resetModeRefusal));
    describe(w.back(), "reset the controller", "MODE", RangeOf(RangedValue::ResetMode).what + "; none is 0");
    w.push_back(TakingToken(word("/SETCANBAUDRATE", ReadyAction,
                                 [](const std::string& value, CommandRunState&, CommandOperations& ops) {
                                     return !canRateRefusal(value) && ops.setCanBaudrate(ReadNumber16(value));
                                 }),
                            canRateRefusal));
    describe(w.back(), "give the controller a new CAN bit rate in kbit/s", "N", RangeOf(RangedValue::CanRate).what);
    w.push_back(TakingToken(word("/SETCANDOWNLOADID", ReadyAction,
                                 [](const std::string& value, CommandRunState&, CommandOperations& ops) {
                                     // Handed over as trimmed text, not as a number, unlike the
                                     // bit rate above.
                                     return !downloadIdRefusal(value) && ops.setDownloadId(Trim(value));
                                 }),
                            downloadIdRefusal));
    describe(w.back(), "give the controller a new CAN node number", "N", RangeOf(RangedValue::DownloadId).what);
    w.push_back(TakingToken(word("/SETRS232BAUDRATE", ReadyAction,
                                 [](const std::string& value, CommandRunState&, CommandOperations& ops) {
                                     return changeSerialRate(value, ops);
                                 }),
                            serialRateRefusal));
    describe(w.back(), "move controller and PC to another serial rate", "N", RangeOf(RangedValue::SerialRate).what);
    w.push_back(TakingToken(word("/CLEARSTATISTICS", ReadyAction,
                                 [](const std::string& value, CommandRunState&, CommandOperations& ops) {
                                     return !statisticsRefusal(value) && ops.clearStatistics(ReadNumber8(value));
                                 }),
                            statisticsRefusal));
    describe(w.back(), "clear the controller's statistics", "N", RangeOf(RangedValue::Statistics).what);
    w.push_back(TakingToken(word("/DELAY", Plain,
                                 [](const std::string& value, CommandRunState&, CommandOperations&) {
                                     if (delayRefusal(value))
                                         return false;
                                     // The value was accepted one step earlier; a bare /DELAY
                                     // converts to 0, a pause of no length.
                                     const auto pause = static_cast<std::uint32_t>(ReadNumber16(value));
                                     InstalledFeedback().tellLongWait("the pause that /DELAY asks for", pause);
                                     // A stop signal ends the run at once, not after the pause.
                                     InstalledFeedback().waitMsUnless(pause, [] { return ProgramStopSignal() != 0; });
                                     return true;
                                 }),
                            delayRefusal));
    describe(w.back(), "wait", "MS", RangeOf(RangedValue::Pause).what + "; none is 0");
    w.push_back(Taking(WordValue::Text,
                       word("/MESSAGE", Plain,
                            [](const std::string& value, CommandRunState&, CommandOperations&) {
                                // Characters are counted from 1, so this passes on the whole text
                                // up to 255. Which way the box was closed is not looked at.
                                InstalledFeedback().showBox(MidChars(value, 1, kMessageLength), vbOKOnly, kAppTitle);
                                return true;
                            }),
                       messageRefusal));
    describe(w.back(), "show a message and wait for its OK", "TEXT", messageRule());
    // Its two parts are trimmed: blanks may stand around the commas.
    w.push_back(Taking(
        WordValue::Text,
        word("/WRITEBYTE,", Plain,
             [](const std::string& value, CommandRunState&, CommandOperations& ops) { return writeByte(value, ops); }),
        writeByteRefusal));
    describe(w.back(), "write one byte into the controller's RAM", "ADDRESS,BYTE", kWriteByteRule);
    w.push_back(Taking(WordValue::Text,
                       word("/FUNCTIONBLOCK", Plain,
                            [](const std::string& value, CommandRunState&, CommandOperations& ops) {
                                // The word is of the Plain kind, not ReadyAction, so it tests the
                                // interface itself before calling the controller.
                                return gInterfaceReady && ops.runFunctionBlock(value);
                            }),
                       functionBlockRefusal));
    describe(w.back(), "call a function block in the controller", "CALL", kCallRule);
    w.push_back(word("/EXIT", Plain, [](const std::string&, CommandRunState& run, CommandOperations&) {
        // Sets a flag and does nothing else; whoever carries out the words has to look at it after
        // this effect returns.
        run.exitRequested = true;
        return true;
    }));
    describe(w.back(), "end the run here", "", "");
    return w;
}

} // namespace

const std::vector<CommandWord>& ActionWords()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The values that checks depend on, such as the protocol variant, are read when a word runs,
    // not when the table is built.
    static const std::vector<CommandWord> words = makeActionWords();
    return words;
}

} // namespace plclink
