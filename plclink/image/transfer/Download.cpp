#include "plclink/image/transfer/Download.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/transfer/DownloadChecks.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceExchange.h"

#include <string>

namespace plclink {
namespace {

constexpr std::uint8_t kWarmReset = 0;
constexpr std::uint8_t kHardReset = 2;
constexpr std::uint32_t kAfterResetMs = 200;
constexpr std::uint32_t kBankSize = 0x10000;

bool sendApplication(LinkContext& link, const LoadedFile& file, DownloadProgress& progress)
{
    if (link.variant == pvTricore)
        return DownloadBootProject(link, file, maApplicationProgram, progress);
    return DownloadProgramArea(link, file, maApplicationProgram, progress);
}

// In variants 2 and 3 the application goes to a controller reset warm, is read back, and a failed
// one leaves the controller reset hard; a cancelled one ends at once, its transfer given up at the
// logout. A controller that did not even acknowledge that reset has fallen silent: `silent` tells the
// session's end that no logout would reach it.
bool downloadApplication(LinkContext& link, const LoadedFile& file, bool safety, std::string& message,
                         DownloadProgress& progress, bool& silent)
{
    if (link.variant != pvVorplex) {
        ResetPlc(link, kWarmReset);
        link.feedback.waitMs(kAfterResetMs);
    }
    bool ok = sendApplication(link, file, progress);
    link.feedback.waitMs(kFlashSettleMs);
    if (ok && gWithCrc && link.variant != pvVorplex)
        ok = ReadBackAgrees(link, file, safety, message);
    if (!ok && link.variant != pvVorplex && !link.cancel.requested())
        silent = !ResetPlc(link, kHardReset).acknowledged;
    return ok;
}

// The program of the file: a runtime system or an application as the stream, or data in the APPLC range.
bool downloadProgram(LinkContext& link, const LoadedFile& file, bool safety, std::string& message,
                     DownloadProgress& progress, bool& silent)
{
    if (file.hasRuntimeSystem)
        return DownloadProgramArea(link, file, maRuntimeSystem, progress);
    if (file.hasApplcData) {
        MemoryArea area = maApplicationProgram;
        return DownloadDataArea(link, file, area, progress);
    }
    return downloadApplication(link, file, safety, message, progress, silent);
}

// The controller as the download finds it; a bootloader that is to take a runtime system tells
// whether it is a safety one by the user identity of the system it ran, not by its name.
struct ReachedController {
    bool reached;
    std::string name;
    bool safety;
};

ReachedController reachController(LinkContext& link, const LoadedFile& file, ByteArray& login)
{
    bool ok = ConnectToController(link, login);
    const std::string name = ControllerNameOf(link.variant, login);
    std::string telling = name;
    if (StartsWith(name, kBootloaderName) && file.hasRuntimeSystem) {
        std::string identity;
        ok = GetUserIdentity(link, identity);
        telling = identity;
    }
    return {ok, name, StartsWith(telling, kSafetyNamePrefix)};
}

// The retain areas go with the controller stopped.
bool downloadEnabledAreas(LinkContext& link, const LoadedFile& file, DownloadProgress& progress)
{
    for (const DataAreaEntry& entry : kDataAreas) {
        if (!file.area(entry.file).Enabled)
            continue;
        if (entry.code == maMemoryRetain || entry.code == maVarRetain)
            StopPlc(link);
        MemoryArea area = entry.code;
        if (!DownloadDataArea(link, file, area, progress))
            return false;
    }
    return true;
}

bool reportOutcome(Feedback& feedback, bool ok, const std::string& failure)
{
    if (ok)
        feedback.showInfo("Download successful");
    else
        feedback.showWarning(failure);
    return ok;
}

} // namespace

bool DownloadFile(LinkContext& link, const LoadedFile& file, DownloadProgress& progress)
{
    ByteArray login;
    const ReachedController controller = reachController(link, file, login);
    const bool withCrc = gWithCrc;
    std::string message = kDownloadFailed;
    bool ok = controller.reached;
    if (ok && controller.safety)
        ok = SafetyControllerReady(link, file, withCrc);
    ok = ok && FileSuitsWhatRuns(link.feedback, file, controller.name);
    if (ok && withCrc)
        ok = IdentitiesAgree(link, file, controller.safety);
    bool silent = false;
    if (ok && file.program().Enabled)
        ok = downloadProgram(link, file, controller.safety, message, progress, silent);
    ok = ok && downloadEnabledAreas(link, file, progress);
    if (!silent)
        silent = !LogoutFromController(link, login);
    if (link.cancel.requested()) {
        link.cancel.clear();
        return false;
    }
    if (!ok && controller.reached && silent)
        TellControllerStoppedAnswering(link.feedback);
    return reportOutcome(link.feedback, ok, message);
}

bool DownloadDataOnly(LinkContext& link, const LoadedFile& file, DownloadProgress& progress)
{
    ByteArray login;
    ConnectToController(link, login);
    if (!gInterfaceReady)
        return false;
    bool ok = true;
    if (StartsWith(ControllerNameOf(link.variant, login), kSafetyNamePrefix))
        ok = StopSafetyController(link);
    const bool banked = link.variant != pvTricore;
    // Switched off after every attempt that switched it on, so a failed download leaves no bank selected.
    const bool bankOn = banked && gBanking;
    if (ok && banked)
        SelectBankAddress(link, gBanking ? 1 : 0, gBankAddress / kBankSize);
    MemoryArea area = maRuntimeSystem;
    ok = ok && DownloadDataArea(link, file, area, progress);
    if (bankOn || (ok && banked))
        SelectBankAddress(link, 0, 0);
    LogoutFromController(link, login);
    if (link.cancel.requested())
        return false;
    return reportOutcome(link.feedback, ok, kDownloadFailed);
}

bool DownloadFile(LinkContext& link, const LoadedFile& file)
{
    FeedbackProgress shown(link.feedback);
    return DownloadFile(link, file, shown);
}

bool DownloadDataOnly(LinkContext& link, const LoadedFile& file)
{
    FeedbackProgress shown(link.feedback);
    return DownloadDataOnly(link, file, shown);
}

} // namespace plclink
