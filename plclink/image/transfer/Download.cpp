#include "plclink/image/transfer/Download.h"

#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/files/MemoryMap.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/ImageState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/base/ProtocolState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/FileServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace plclink {
namespace {

constexpr std::size_t kStreamBlock = 128;
constexpr std::int16_t kDataPiece = 96;
// A variant-3 flash area whose bytes end with a whole piece is closed by a piece of no bytes.
constexpr std::int16_t kEndMarkerCount = 0;
constexpr std::uint8_t kServiceDownload = 100;
// The service code and a 0 in front of a runtime system's stream.
constexpr std::uint8_t kRuntimePrefixLength = 2;
constexpr std::uint16_t kBulkObject = 0x1F50;
constexpr std::int16_t kStatusRefused = 110;
constexpr std::size_t kBootProjectPiece = 5000;
constexpr char kDownloadFailed[] = "Download failed";

// A runtime system's identity: its system, then the version the controller must run at least.
constexpr std::size_t kSystemLength = 10;
constexpr std::size_t kVersionLength = 5;
// The part of the controller's identity an application file carries.
constexpr std::size_t kApplicationIdentityLength = 16;
// The part PLC parameters share with every controller of the system's family.
constexpr std::size_t kFamilyLength = 6;

// The program stream's bar shows the erase until this many bytes are read, and the load from then on.
constexpr std::size_t kStreamBytesWhileErasing = 256;
// The stream's bar and counter follow the bytes read at this interval, not at 256.
constexpr std::size_t kStreamProgressInterval = 257;
// In variant 3 a data area's progress stays on the erase until this many bytes are read.
constexpr std::uint32_t kVariant3AreaBytesWhileErasing = 12288;

// The boot project's services and the fields of their requests.
constexpr std::uint8_t kFileWriteStart = 47;
constexpr std::uint8_t kFileWriteCont = 48;
constexpr std::uint8_t kCheckBootproject = 65;
constexpr std::uint8_t kFileTransferDone = 67;
constexpr auto kNameFieldLength = static_cast<std::uint8_t>(sizeof kBootProjectName); // with its 0
constexpr std::uint32_t kByteSumLength = 4;
// The header of File Write Start and Continue: whether more pieces follow, and the piece's length.
constexpr std::size_t kMoreFollowsField = 1;
constexpr std::size_t kPieceLengthField = 2;
// After the boot project the bar runs to the end in this many steps, as the controller saves it.
constexpr int kClosingSteps = 100;
constexpr std::uint32_t kClosingStepMs = 1;
constexpr std::uint32_t kAfterClosingMs = 100;

constexpr std::uint8_t kWarmReset = 0;
constexpr std::uint8_t kHardReset = 2;
constexpr std::uint32_t kAfterResetMs = 200;
// Time the controller takes to settle a program or an area in its flash.
constexpr std::uint32_t kSettleMs = 1000;
constexpr int kCrcSumAttempts = 6;
constexpr std::uint32_t kCrcSumRetryMs = 500;
constexpr std::uint32_t kBankSize = 0x10000;

// The CRC of the stream as it goes out.
struct DownloadBlockState {
    bool crcMatch = true;
    std::int32_t crc = 0;
    ByteArray word;
};
DownloadBlockState gBlockState;
const ModuleStateReset kResetBlockState(StateLayer::Image, [] { gBlockState = {}; });

bool runtimeSystemFile() { return gFileHasRuntimeSystem; }

bool sendBlock(std::int16_t blockNo, ByteView block, bool last)
{
    const std::uint8_t lastFlag = last ? 1 : 0;
    if (gProtocolVariant == pvVorplex)
        return Drv1SendBlock(static_cast<std::uint16_t>(blockNo), block, lastFlag);
    return Drv2SendBlock(kBulkObject, 1, static_cast<std::uint16_t>(blockNo), block, lastFlag);
}

void feedCrc(ByteView bytes)
{
    for (const std::uint8_t value : bytes) {
        gBlockState.word.push_back(value);
        if (gBlockState.word.size() == gCrcWordSize) {
            gBlockState.crc = CrcAddWord(gBlockState.crc, gBlockState.word);
            gBlockState.word.clear();
        }
    }
}

std::string labelOf(const char* label) { return gMemoryMapValid ? std::string(label) : std::string(); }

void warnEmpty(const std::string& file, const char* label) { ShowWarning("File is empty: " + file + "  -> " + label); }

// Where a data area comes from and whether it lies in flash.
struct DataAreaPlan {
    std::int16_t code = 0;
    std::uint32_t count = 0; // the area's Length
    Address start = 0;
    std::string crcText;
    const char* label = "";
    bool flash = false;
};

std::optional<DataAreaPlan> planDataArea(std::int16_t area)
{
    if (gBinFile) {
        std::int16_t code = 0;
        if (!FindAreaOfAddress(gBinStartAddress, code))
            return std::nullopt;
        const bool flash =
            code == maRuntimeSystem || code == maApplicationProgram || code == maUserFlash || code == maDataFlash;
        return DataAreaPlan{code, gDlFile.Length, gBinStartAddress, gDlFile.CrcText, "", flash};
    }
    if (area == maApplicationProgram)
        return DataAreaPlan{area, gDlFile.Length, gDlFile.StartAddress, gDlFile.CrcText, "Application Program", true};
    const DataAreaEntry* entry = FindDataArea(area);
    if (!entry)
        return std::nullopt;
    const FileArea& file = gFileAreas[entry->file];
    const bool flash = area == maUserFlash || area == maDataFlash || area == maFileFlash;
    return DataAreaPlan{area, file.Length, RangeOfDataArea(area).Base, file.CrcText, entry->name, flash};
}

// Build CRC Sum over the area must give its CRC; only a controller without the service (status 50)
// leaves the area unchecked.
bool controllerCrcAgrees(Address start, std::uint32_t count, const std::string& crcText)
{
    const std::optional<std::string> crc = BuildCrcSumText(start, count);
    return !crc || *crc == crcText;
}

ByteArray withNameField(ByteArray request)
{
    request = AppendBytes(request, StringToBytes(kBootProjectName));
    request.push_back(0);
    return request;
}

// Up to 6 answers of Get CRC Sum, 500 ms apart; the message names the first value that differs.
bool readBackAgrees(bool safety, std::string& message)
{
    std::string reply;
    bool answered = false;
    for (int attempt = 0; attempt < kCrcSumAttempts && !answered && !gCancel; ++attempt) {
        if (attempt == 1)
            TellWithoutDisplay("no answer to the CRC read-back; asking " + std::to_string(kCrcSumAttempts - 1) +
                               " times more, " + std::to_string(kCrcSumRetryMs) + " ms apart");
        if (attempt > 0)
            WaitMs(kCrcSumRetryMs);
        answered = GetCrcSum(reply);
    }
    if (!answered)
        return false;
    // The file keeps each value as the digits of its record read as one number, and the record holds
    // the reply's bytes in reply order.
    const auto infoText = [](std::int32_t value) { return FormatHex(value, 2 * gCrcWordSize); };
    if (CrcSumWord(reply, 3) != gDlFile.CrcText) {
        message = std::string(kDownloadFailed) + "\rFlash Error";
        return false;
    }
    if (gProtocolVariant == pvTricore && safety) {
        if (CrcSumWord(reply, 4) != infoText(gCrcInfo1) || CrcSumWord(reply, 5) != infoText(gCrcInfo2)) {
            message = std::string(kDownloadFailed) + "\rInternal Link Error";
            return false;
        }
        if (CrcSumWord(reply, 6) != infoText(gCrcInfo3)) {
            message = std::string(kDownloadFailed) + "\rRTS not compatible";
            return false;
        }
    }
    return true;
}

bool identityAgrees(const std::string& plcIdentity, const std::string& fileIdentity)
{
    if (plcIdentity == kNoIdentity || fileIdentity.empty())
        return true;
    if (fileIdentity.size() >= kSystemLength &&
        fileIdentity.compare(0, kSystemLength, plcIdentity, 0, kSystemLength) != 0)
        return false;
    if (fileIdentity.size() == kSystemLength + kVersionLength && plcIdentity.size() >= kSystemLength &&
        fileIdentity.substr(kSystemLength, kVersionLength) > plcIdentity.substr(kSystemLength, kVersionLength))
        return false;
    return true;
}

void warnWrongIdentity(const std::string& fileIdentity, const std::string& plcIdentity)
{
    ShowWarning("Wrong Identity\r\n\n" + std::string("File:  ") + fileIdentity + "\r\nPLC: " + plcIdentity);
}

// A runtime system's identity against the user identity of the system the bootloader ran.
bool runtimeSystemIdentityAgrees()
{
    gUserIdentity = kNoIdentity;
    std::string identity;
    if (GetUserIdentity(identity) && !identity.empty())
        gUserIdentity = identity;
    if (!identityAgrees(gUserIdentity, gFileIdentity)) {
        warnWrongIdentity(gFileIdentity, gUserIdentity);
        return false;
    }
    return true;
}

// An application's identity against the controller's: PLC parameters only by its system's family;
// a safety application must carry the CRC information.
bool applicationIdentityAgrees(bool safety)
{
    if (gBootstrapMode || gBootstrapAutoMode || gCsvFile)
        return true;
    const std::string controllerIdentity = gLzsIdentity.substr(0, kApplicationIdentityLength);
    if (gProtocolVariant == pvVorplex && gFileIdentity.empty())
        gFileIdentity = controllerIdentity;
    if (gPlcParameterFile.Enabled && gLzsIdentity != kNoIdentity && gFileIdentity.size() >= kFamilyLength) {
        if (gFileIdentity.compare(0, kFamilyLength, gLzsIdentity, 0, kFamilyLength) != 0) {
            warnWrongIdentity(gFileIdentity, gLzsIdentity);
            return false;
        }
    } else if (gFileIdentity != controllerIdentity) {
        warnWrongIdentity(gFileIdentity, controllerIdentity);
        return false;
    }
    if (safety && gDlFile.Enabled && gCrcInfo1 == 0 && gCrcInfo2 == 0 && gCrcInfo3 == 0) {
        ShowWarning("File invalid");
        return false;
    }
    return true;
}

// The identity checks of "With CRC"; false after their warning.
bool identitiesAgree(bool safety)
{
    return gFileHasRuntimeSystem ? runtimeSystemIdentityAgrees() : applicationIdentityAgrees(safety);
}

bool sendApplication(DownloadProgress& progress)
{
    if (gProtocolVariant == pvTricore)
        return DownloadBootProject(maApplicationProgram, progress);
    return DownloadProgramArea(maApplicationProgram, progress);
}

// The hard reset's answer may take the long operations' minute; a scripted run learns why it waits.
void resetHardAfterFailure()
{
    if (gInterfaceReady)
        TellWithoutDisplay("the download failed; resetting the controller hard, whose answer may take a minute");
    ResetPlc(kHardReset);
}

// In variants 2 and 3 the application goes to a controller reset warm, is read back, and a failed
// one leaves the controller reset hard.
bool downloadApplication(bool safety, std::string& message, DownloadProgress& progress)
{
    if (gProtocolVariant != pvVorplex) {
        ResetPlc(kWarmReset);
        WaitMs(kAfterResetMs);
    }
    bool ok = sendApplication(progress);
    WaitMs(kSettleMs);
    if (ok && WithCrcChecked() && gProtocolVariant != pvVorplex)
        ok = readBackAgrees(safety, message);
    if (!ok && gProtocolVariant != pvVorplex)
        resetHardAfterFailure();
    return ok;
}

// The program of the file: a runtime system or an application as the stream, or data in the APPLC range.
bool downloadProgram(bool safety, std::string& message, DownloadProgress& progress)
{
    if (gFileHasRuntimeSystem)
        return DownloadProgramArea(maRuntimeSystem, progress);
    if (gFileHasApplcData) {
        std::int16_t area = maApplicationProgram;
        return DownloadDataArea(area, progress);
    }
    return downloadApplication(safety, message, progress);
}

// The program stream's progress: the erase (animated in variant 3) until the load begins, then the
// bar counts the bytes read.
class StreamProgress {
public:
    StreamProgress(DownloadProgress& progress, double length, std::string label)
        : m_progress(progress), m_length(length), m_label(std::move(label))
    {
    }

    void startErasing()
    {
        m_progress.showStatus("Erasing Flash Memory");
        if (m_animate)
            m_progress.startBusyAnimation();
    }

    void beforeByte(std::size_t read)
    {
        if (read == kStreamBytesWhileErasing) {
            if (m_animate)
                m_progress.stopBusyAnimation();
            m_progress.showBar(static_cast<std::int32_t>(m_length));
            const std::string bytes = std::to_string(static_cast<long long>(m_length));
            m_progress.showStatus("Loading " + bytes + " Bytes " + m_label);
        }
        if (read % kStreamProgressInterval == 0)
            m_progress.updateBar(static_cast<std::int32_t>(read));
    }

    void readingEnded(std::size_t read)
    {
        if (m_animate)
            m_progress.stopBusyAnimation();
        m_progress.updateBar(static_cast<std::int32_t>(read));
    }

    void end()
    {
        m_progress.hideBar();
        m_progress.showStatus("");
    }

private:
    DownloadProgress& m_progress;
    double m_length;
    std::string m_label;
    bool m_animate = gProtocolVariant == pvTricore;
};

// The stream's bytes of the area: a runtime system whole; an application without its stored CRC
// word, which the stream's end carries anew.
ByteArray streamBytes(std::int16_t area, double length)
{
    const auto count = static_cast<std::uint32_t>(area == maRuntimeSystem ? length : length - gCrcWordSize);
    return ReadImageBytes(area, 0, count);
}

// Reads the stream into the buffer and sends each block once more than a block is buffered; what is
// left for the last blocks stays in the buffer.
bool sendWhileReading(ByteView stream, StreamProgress& shown, ByteArray& buffer, std::int16_t& blockNo)
{
    bool ok = true;
    std::size_t read = 0;
    for (; ok && !gCancel && read < stream.size(); ++read) {
        shown.beforeByte(read);
        buffer.push_back(stream[read]);
        if (buffer.size() > kStreamBlock) {
            ProcessWindowEvents();
            ok = SendDownloadBlock(buffer, blockNo, false);
            if (ok)
                ++blockNo;
        }
    }
    shown.readingEnded(read);
    return ok && !gCancel;
}

bool sendLastBlocks(ByteArray& buffer, std::int16_t& blockNo)
{
    bool ok = true;
    while (ok && !buffer.empty()) {
        const bool last = buffer.size() <= kStreamBlock;
        ok = SendDownloadBlock(buffer, blockNo, last);
        if (!last && ok)
            ++blockNo;
    }
    return ok;
}

// The controller's answer to the whole stream: only the bootloader of a runtime system may lack the
// service, and variant 1 must answer an application.
bool streamAccepted(std::int16_t area)
{
    ByteArray response;
    if (!ReceiveServiceResponse(response))
        return !(gProtocolVariant == pvVorplex && area == maApplicationProgram);
    const std::optional<std::int16_t> status = StatusWordOf(response);
    if (status == std::optional<std::int16_t>(rsNoService) && !StartsWith(gLzsIdentity, "BOOTLD B"))
        return false;
    return status != std::optional<std::int16_t>(kStatusRefused);
}

// The stream begins with the service code: in front of a runtime system, in place of an application's
// first byte.
void startStream(ByteArray& bytes, bool runtime)
{
    if (runtime)
        bytes.insert(bytes.begin(), {kServiceDownload, 0});
    else if (!bytes.empty())
        bytes[0] = kServiceDownload;
    // A runtime system goes whole with its stored CRC, so the stream's own CRC comes on top of
    // Length: announce what is sent, or a server that checks the size refuses the transfer.
    gSdoTransferSize = static_cast<std::int32_t>(gDlFile.Length) + (runtime ? kRuntimePrefixLength + gCrcWordSize : 0);
    gBlockState = {};
}

ByteArray takeBlock(ByteArray& bytes)
{
    const auto take = static_cast<std::ptrdiff_t>(std::min(kStreamBlock, bytes.size()));
    ByteArray block(bytes.begin(), bytes.begin() + take);
    bytes.erase(bytes.begin(), bytes.begin() + take);
    return block;
}

// The stream's CRC goes behind the last block, or alone in one more when the block has no room for
// it; false when the block before it fails.
bool appendStreamCrc(ByteArray& block, std::int16_t& blockNo, bool runtime)
{
    if (CrcWordText(gBlockState.crc) != gDlFile.CrcText && !gBootstrapMode && !gBootstrapAutoMode && !runtime)
        gBlockState.crcMatch = false;
    ByteArray crc = DWordToBytes(static_cast<std::uint32_t>(gBlockState.crc));
    crc.resize(gCrcWordSize);
    if (block.size() <= kStreamBlock - gCrcWordSize) {
        block = AppendBytes(block, crc);
        return true;
    }
    const bool sent = sendBlock(blockNo, block, false);
    ++blockNo;
    block = crc;
    return sent;
}

// The pieces of a data area from its start, and the progress that follows them: a flash area shows
// its erase first, in variant 3 until its first bytes are read.
class DataAreaPieces {
public:
    DataAreaPieces(const DataAreaPlan& plan, DownloadProgress& progress)
        : m_plan(plan),
          m_progress(progress),
          m_toSend(bytesToSend(plan)),
          m_label(labelOf(plan.label)),
          m_address(plan.start)
    {
    }

    bool send()
    {
        announce();
        m_data = ReadImageBytes(imageAreaOf(m_plan), 0, m_toSend);
        const bool ok = sendWholePieces();
        advance(static_cast<std::uint32_t>(m_offset));
        const bool sent = ok && !gCancel && sendRest();
        gLongOperation = false;
        return sent;
    }

    void end()
    {
        m_progress.transferStep(psEraseEnd, 0, "");
        m_progress.transferStep(psEnd, 0, "");
    }

private:
    // In variant 3 a retain area goes without its stored CRC word.
    static std::uint32_t bytesToSend(const DataAreaPlan& plan)
    {
        const bool retainV3 =
            gProtocolVariant == pvTricore && (plan.code == maMemoryRetain || plan.code == maVarRetain);
        return static_cast<std::uint32_t>(plan.count - (retainV3 ? gCrcWordSize : 0));
    }

    // A binary file's bytes lie where the image keeps the runtime system.
    static std::int16_t imageAreaOf(const DataAreaPlan& plan)
    {
        return gBinFile ? static_cast<std::int16_t>(maRuntimeSystem) : plan.code;
    }

    void announce()
    {
        if (m_plan.flash) {
            gLongOperation = true;
            m_progress.transferStep(psEraseStart, 0, "");
        } else {
            m_progress.transferStep(psLoadStart, static_cast<std::int32_t>(m_toSend), m_label);
        }
    }

    bool sendWholePieces()
    {
        bool ok = true;
        for (; ok && !gCancel && m_data.size() - m_offset >= static_cast<std::size_t>(kDataPiece);
             m_offset += kDataPiece) {
            ok = sendPiece(kDataPiece, m_wireCode);
            advance(static_cast<std::uint32_t>(m_offset + kDataPiece));
        }
        return ok;
    }

    // The bytes short of a whole piece; a variant-3 flash area of whole pieces ends with the marker.
    bool sendRest()
    {
        if (m_offset < m_data.size()) {
            const bool ok = sendPiece(static_cast<std::int16_t>(m_data.size() - m_offset), m_wireCode);
            m_progress.transferStep(psAdvance, static_cast<std::int32_t>(m_sentSinceAdvance), "");
            return ok;
        }
        if (gProtocolVariant == pvTricore && m_plan.flash)
            return sendPiece(kEndMarkerCount, m_plan.code);
        return true;
    }

    bool sendPiece(std::int16_t count, std::int16_t code)
    {
        ByteArray request = MemoryBlockHeader(WireAddress(m_plan.code, m_address), count, code);
        const auto first = m_data.begin() + static_cast<std::ptrdiff_t>(m_offset);
        request.insert(request.end(), first, first + count);
        std::int16_t status = 0;
        ProcessWindowEvents();
        const bool done = DownloadData(request, status);
        m_address += static_cast<Address>(count);
        m_sentSinceAdvance += static_cast<std::uint32_t>(count);
        return done;
    }

    void advance(std::uint32_t readSoFar)
    {
        if (gProtocolVariant == pvTricore && readSoFar < kVariant3AreaBytesWhileErasing)
            return;
        m_progress.transferStep(psEraseEnd, 0, "");
        m_progress.transferStep(psLoadStart, static_cast<std::int32_t>(m_toSend), m_label);
        m_progress.transferStep(psAdvance, static_cast<std::int32_t>(m_sentSinceAdvance), "");
        m_sentSinceAdvance = 0;
    }

    const DataAreaPlan& m_plan;
    DownloadProgress& m_progress;
    const std::uint32_t m_toSend;
    const std::string m_label;
    const std::int16_t m_wireCode = WireAreaCode(m_plan.code);
    ByteArray m_data;
    Address m_address;
    std::size_t m_offset = 0;
    std::uint32_t m_sentSinceAdvance = 0;
};

// Build CRC Sum over what the area holds, short of its stored CRC word; an EEPROM area goes unchecked.
bool areaStoredIntact(const DataAreaPlan& plan)
{
    if (!WithCrcChecked() || plan.code == maEeprom ||
        controllerCrcAgrees(plan.start, plan.count - gCrcWordSize, plan.crcText))
        return true;
    ShowWarning("CRC failed");
    return false;
}

std::uint32_t byteSum(ByteView bytes)
{
    std::uint32_t sum = 0;
    for (const std::uint8_t value : bytes)
        sum += value;
    return sum;
}

ByteArray bootProjectHeader(bool first)
{
    return first ? withNameField({kFileWriteStart, 0, 0, 0, kNameFieldLength, 0}) : ByteArray{kFileWriteCont, 0, 0, 0};
}

ByteArray withPiece(ByteArray header, ByteView piece, bool more)
{
    header[kMoreFollowsField] = more ? 1 : 0;
    header[kPieceLengthField] = static_cast<std::uint8_t>(piece.size());
    header[kPieceLengthField + 1] = static_cast<std::uint8_t>(piece.size() >> 8);
    header.insert(header.end(), piece.begin(), piece.end());
    return header;
}

// File Write Start with the file's name, then File Write Continue, as long as bytes are left; the bar
// of the load ends as the last piece goes, and the erase begins while the controller saves.
bool sendBootProjectPieces(ByteView file, DownloadProgress& progress)
{
    bool ok = true;
    std::size_t offset = 0;
    bool first = true;
    while (ok && !gCancel && (first || offset < file.size())) {
        ByteArray header = bootProjectHeader(first);
        const std::size_t take = std::min(kBootProjectPiece - header.size(), file.size() - offset);
        const bool more = offset + take < file.size();
        const ByteArray request = withPiece(std::move(header), file.subspan(offset, take), more);
        offset += take;
        first = false;
        if (!more) {
            progress.transferStep(psEnd, 0, "");
            progress.transferStep(psEraseStart, 0, "");
        }
        ok = SendBulkData(request);
    }
    return ok;
}

// File Transfer Done with the byte sum, then Check Bootproject of the same sum.
bool closeBootProject(std::uint32_t sum)
{
    ByteArray done = withNameField({kFileTransferDone});
    done = AppendBytes(done, DWordToBytes(kByteSumLength));
    done = AppendBytes(done, DWordToBytes(sum));
    ByteArray check{kCheckBootproject, 0};
    check = AppendBytes(check, DWordToBytes(sum));
    return ExchangeService(done).done() && ExchangeService(check).done();
}

void showClosingSteps(double length, DownloadProgress& progress)
{
    progress.transferStep(psLoadStart, static_cast<std::int32_t>(length), "");
    const auto step = static_cast<std::int32_t>(length / kClosingSteps);
    for (int i = 0; i < kClosingSteps; ++i) {
        progress.transferStep(psAdvance, step, "");
        WaitMs(kClosingStepMs);
    }
    progress.transferStep(psAdvance, static_cast<std::int32_t>(length) - kClosingSteps * step, "");
    WaitMs(kAfterClosingMs);
}

// The controller as the download finds it; a bootloader that is to take a runtime system tells
// whether it is a safety one by the user identity of the system it ran, not by its name.
struct ReachedController {
    bool reached;
    std::string name;
    bool safety;
};

ReachedController reachController(ByteArray& login)
{
    bool ok = ConnectToController(login);
    const std::string name = ControllerNameOf(login);
    std::string telling = name;
    if (StartsWith(name, kBootloaderName) && gFileHasRuntimeSystem) {
        std::string identity;
        ok = GetUserIdentity(identity);
        telling = identity;
    }
    return {ok, name, StartsWith(telling, kSafetyNamePrefix)};
}

// A safety controller takes a download without CRC only when the user agrees, and an application
// only stopped.
bool safetyControllerReady(bool withCrc)
{
    if (!withCrc && AskUser("Note!\rDownload without CRC checksum.\rNo monitoring of the data transfer!\r\rContinue?",
                            vbYesNo | vbExclamation) != mbYes) {
        gCancel = true;
        return false;
    }
    return gFileHasRuntimeSystem || StopPlc().done();
}

// A runtime system goes only to a bootloader, a program only to a runtime system.
bool fileSuitsWhatRuns(const std::string& name)
{
    const bool onlyBootloader = StartsWith(name, "NONE") || StartsWith(name, kBootloaderName);
    if (gFileHasRuntimeSystem && !onlyBootloader) {
        ShowWarning("No Bootloader available");
        return false;
    }
    if (!gFileHasRuntimeSystem && gDlFile.Enabled && onlyBootloader) {
        ShowWarning("No Runtime System available");
        return false;
    }
    return true;
}

// The retain areas go with the controller stopped.
bool downloadEnabledAreas(DownloadProgress& progress)
{
    for (const DataAreaEntry& entry : kDataAreas) {
        if (!gFileAreas[entry.file].Enabled)
            continue;
        if (entry.code == maMemoryRetain || entry.code == maVarRetain)
            StopPlc();
        std::int16_t area = entry.code;
        if (!DownloadDataArea(area, progress))
            return false;
    }
    return true;
}

bool reportOutcome(bool ok, const std::string& failure)
{
    if (ok)
        ShowInfo("Download successful");
    else
        ShowWarning(failure);
    return ok;
}

} // namespace

bool SendDownloadBlock(ByteArray& bytes, std::int16_t& blockNo, bool last)
{
    const bool runtime = runtimeSystemFile();
    gLongOperation = blockNo <= 2;
    if (blockNo == 1)
        startStream(bytes, runtime);
    ByteArray block = takeBlock(bytes);
    const std::size_t skip = blockNo == 1 && runtime ? std::min<std::size_t>(kRuntimePrefixLength, block.size()) : 0;
    feedCrc(ByteView(block).subspan(skip));
    bool sent = true;
    if (last)
        sent = appendStreamCrc(block, blockNo, runtime);
    sent = sent && sendBlock(blockNo, block, last);
    gLongOperation = false;
    if (WithCrcChecked() && !gBlockState.crcMatch)
        return false;
    return sent;
}

bool DownloadProgramArea(std::int16_t area, DownloadProgress& progress)
{
    const double length = gDlFile.Length;
    const char* label = area == maRuntimeSystem ? "Runtime System" : "Application Program";
    if (length < gCrcWordSize) {
        warnEmpty(ExtractFileName(gCurrentFile), label);
        return false;
    }
    StreamProgress shown(progress, length, labelOf(label));
    std::int16_t blockNo = 1;
    shown.startErasing();
    ByteArray buffer;
    const bool ok = sendWhileReading(streamBytes(area, length), shown, buffer, blockNo) &&
                    sendLastBlocks(buffer, blockNo) && streamAccepted(area);
    shown.end();
    return ok;
}

bool DownloadDataArea(std::int16_t& area, DownloadProgress& progress)
{
    const std::optional<DataAreaPlan> plan = planDataArea(area);
    if (!plan) {
        ShowWarning("Invalid options for binary download");
        return false;
    }
    if (gBinFile)
        area = plan->code;
    if (plan->count < gCrcWordSize) {
        warnEmpty(gCurrentFile, plan->label);
        return false;
    }
    DataAreaPieces pieces(*plan, progress);
    const bool ok = pieces.send() && areaStoredIntact(*plan);
    if (ok)
        WaitMs(kSettleMs);
    pieces.end();
    return ok;
}

bool DownloadBootProject(std::int16_t area, DownloadProgress& progress)
{
    const double length = gDlFile.Length;
    if (length < gCrcWordSize) {
        warnEmpty(ExtractFileName(gCurrentFile), "Application Program");
        return false;
    }
    gLongOperation = true;
    progress.transferStep(psLoadStart, static_cast<std::int32_t>(length), "");
    const ByteArray file = ReadImageBytes(area, 0, static_cast<std::uint32_t>(length));
    const bool ok = sendBootProjectPieces(file, progress) && !gCancel && closeBootProject(byteSum(file));
    gLongOperation = false;
    progress.transferStep(psEraseEnd, 0, "");
    if (ok && length >= kClosingSteps)
        showClosingSteps(length, progress);
    progress.transferStep(psEnd, 0, "");
    return ok;
}

bool DownloadFile(DownloadProgress& progress)
{
    ByteArray login;
    const ReachedController controller = reachController(login);
    const bool withCrc = WithCrcChecked();
    std::string message = kDownloadFailed;
    bool ok = controller.reached;
    if (ok && controller.safety)
        ok = safetyControllerReady(withCrc);
    ok = ok && fileSuitsWhatRuns(controller.name);
    if (ok && withCrc)
        ok = identitiesAgree(controller.safety);
    if (ok && gDlFile.Enabled)
        ok = downloadProgram(controller.safety, message, progress);
    ok = ok && downloadEnabledAreas(progress);
    LogoutFromController(login);
    if (gCancel) {
        gCancel = false;
        return false;
    }
    return reportOutcome(ok, message);
}

bool DownloadDataOnly(DownloadProgress& progress)
{
    ByteArray login;
    ConnectToController(login);
    if (!gInterfaceReady)
        return false;
    bool ok = true;
    if (StartsWith(ControllerNameOf(login), kSafetyNamePrefix))
        ok = StopPlc().done();
    const bool banked = gProtocolVariant != pvTricore;
    // Switched off after every attempt that switched it on, so a failed download leaves no bank selected.
    const bool bankOn = banked && gBanking;
    if (ok && banked)
        SelectBankAddress(gBanking ? 1 : 0, gBankAddress / kBankSize);
    std::int16_t area = 0;
    ok = ok && DownloadDataArea(area, progress);
    if (bankOn || (ok && banked))
        SelectBankAddress(0, 0);
    LogoutFromController(login);
    if (gCancel)
        return false;
    return reportOutcome(ok, kDownloadFailed);
}

} // namespace plclink
