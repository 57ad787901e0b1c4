#include "plclink/image/transfer/DownloadChecks.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/transfer/CrcWord.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"

#include <cstdint>
#include <optional>

namespace plclink {
namespace {

// A runtime system's identity: its system, then the version the controller must run at least.
constexpr std::size_t kSystemLength = 10;
constexpr std::size_t kVersionLength = 5;
// The part of the controller's identity an application file carries.
constexpr std::size_t kApplicationIdentityLength = 16;
// The part PLC parameters share with every controller of the system's family.
constexpr std::size_t kFamilyLength = 6;

constexpr int kCrcSumAttempts = 6;
constexpr std::uint32_t kCrcSumRetryMs = 500;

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

void warnWrongIdentity(Feedback& feedback, const std::string& fileIdentity, const std::string& plcIdentity)
{
    feedback.showWarning("Wrong Identity\r\n\n" + std::string("File:  ") + fileIdentity + "\r\nPLC: " + plcIdentity);
}

// A runtime system's identity against the user identity of the system the bootloader ran.
bool runtimeSystemIdentityAgrees(LinkContext& link, const std::string& fileIdentity)
{
    gUserIdentity = kNoIdentity;
    std::string identity;
    if (GetUserIdentity(link, identity) && !identity.empty())
        gUserIdentity = identity;
    if (!identityAgrees(gUserIdentity, fileIdentity)) {
        warnWrongIdentity(link.feedback, fileIdentity, gUserIdentity);
        return false;
    }
    return true;
}

// An application's identity against the controller's: PLC parameters only by its system's family;
// a safety application must carry the CRC information.
bool applicationIdentityAgrees(LinkContext& link, const LoadedFile& file, bool safety)
{
    if (gBootstrapMode || gBootstrapAutoMode || gCsvFile)
        return true;
    const std::string controllerIdentity = gLzsIdentity.substr(0, kApplicationIdentityLength);
    // In variant 1 a file without identity counts as the controller's.
    const std::string& fileIdentity =
        link.variant == pvVorplex && file.identity.empty() ? controllerIdentity : file.identity;
    if (file.area(faPlcParameter).Enabled && gLzsIdentity != kNoIdentity && fileIdentity.size() >= kFamilyLength) {
        if (fileIdentity.compare(0, kFamilyLength, gLzsIdentity, 0, kFamilyLength) != 0) {
            warnWrongIdentity(link.feedback, fileIdentity, gLzsIdentity);
            return false;
        }
    } else if (fileIdentity != controllerIdentity) {
        warnWrongIdentity(link.feedback, fileIdentity, controllerIdentity);
        return false;
    }
    if (safety && file.program().Enabled && file.crcInfo == std::array<std::int32_t, 3>{}) {
        link.feedback.showWarning("File invalid");
        return false;
    }
    return true;
}

// Get CRC Sum until it answers; false when it never did. A controller that just wrote its flash may
// not answer at once, but one whose link did not even take the request has gone silent: asking again
// would only wait out its silence.
bool readCrcSum(LinkContext& link, std::string& reply)
{
    bool answered = false;
    bool acknowledged = true;
    for (int attempt = 0; attempt < kCrcSumAttempts && !answered && acknowledged && !link.cancel.requested();
         ++attempt) {
        if (attempt == 1)
            link.feedback.tellWithoutDisplay("no answer to the CRC read-back; asking " +
                                             std::to_string(kCrcSumAttempts - 1) + " times more, " +
                                             std::to_string(kCrcSumRetryMs) + " ms apart");
        if (attempt > 0)
            link.feedback.waitMs(kCrcSumRetryMs);
        const ServiceReply crcSum = GetCrcSumReply(link, reply);
        answered = crcSum.done();
        acknowledged = crcSum.acknowledged;
    }
    return answered;
}

// The file keeps each CRC information value as the digits of its record read as one number, and the
// record holds the reply's bytes in reply order.
bool crcInformationIs(const std::string& reply, int word, std::int32_t value, std::size_t wordSize)
{
    return CrcOfNumberDigits(CrcSumWord(reply, word, wordSize), wordSize) == CrcWordOf(value, wordSize);
}

} // namespace

bool HoldsCrcWord(LinkContext& link, std::uint32_t length, const std::string& file, const char* label)
{
    if (length >= link.crcWordSize())
        return true;
    link.feedback.showWarning("File is empty: " + file + "  -> " + label);
    return false;
}

bool FileSuitsWhatRuns(Feedback& feedback, const LoadedFile& file, const std::string& controllerName)
{
    const bool onlyBootloader = StartsWith(controllerName, "NONE") || StartsWith(controllerName, kBootloaderName);
    if (file.hasRuntimeSystem && !onlyBootloader) {
        feedback.showWarning("No Bootloader available");
        return false;
    }
    if (!file.hasRuntimeSystem && file.program().Enabled && onlyBootloader) {
        feedback.showWarning("No Runtime System available");
        return false;
    }
    return true;
}

bool SafetyControllerReady(LinkContext& link, const LoadedFile& file, bool withCrc)
{
    if (!withCrc &&
        link.feedback.askUser("Note!\rDownload without CRC checksum.\rNo monitoring of the data transfer!\r\rContinue?",
                              vbYesNo | vbExclamation) != mbYes) {
        link.cancel.request();
        return false;
    }
    return file.hasRuntimeSystem || StopSafetyController(link);
}

bool IdentitiesAgree(LinkContext& link, const LoadedFile& file, bool safety)
{
    return file.hasRuntimeSystem ? runtimeSystemIdentityAgrees(link, file.identity)
                                 : applicationIdentityAgrees(link, file, safety);
}

bool ReadBackAgrees(LinkContext& link, const LoadedFile& file, bool safety, std::string& message)
{
    std::string reply;
    if (!readCrcSum(link, reply))
        return false;
    const std::size_t wordSize = link.crcWordSize();
    if (!file.programCrc || CrcOfByteDigits(CrcSumWord(reply, 3, wordSize), wordSize) != file.programCrc) {
        message = std::string(kDownloadFailed) + "\rFlash Error";
        return false;
    }
    if (link.variant == pvTricore && safety) {
        if (!crcInformationIs(reply, 4, file.crcInfo[0], wordSize) ||
            !crcInformationIs(reply, 5, file.crcInfo[1], wordSize)) {
            message = std::string(kDownloadFailed) + "\rInternal Link Error";
            return false;
        }
        if (!crcInformationIs(reply, 6, file.crcInfo[2], wordSize)) {
            message = std::string(kDownloadFailed) + "\rRTS not compatible";
            return false;
        }
    }
    return true;
}

bool ControllerCrcAgrees(LinkContext& link, Address start, std::uint32_t count, const std::string& crcDigits)
{
    const std::optional<std::string> controllerDigits = BuildCrcSumText(link, start, count);
    if (!controllerDigits)
        return true;
    const std::optional<std::uint32_t> fileCrc = CrcOfByteDigits(crcDigits, link.crcWordSize());
    return fileCrc && CrcOfByteDigits(*controllerDigits, link.crcWordSize()) == fileCrc;
}

} // namespace plclink
