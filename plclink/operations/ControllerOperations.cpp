#include "plclink/link/feedback/BusyHold.h"
#include "plclink/operations/Operations.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/link/services/ControllerServiceLayouts.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/link/services/ServiceMessages.h"

#include <optional>
#include <string>

namespace plclink {

namespace {

// The first try and at most five repetitions: a controller that has just started or stopped may
// not answer its status at once.
constexpr int kStatusTries = 6;

// Identity and status after Start or Stop; true when a status read succeeded. Each try that goes
// unanswered waits out both requests' time-outs: a scripted run learns why it waits.
bool showIdentityAndStatus(LinkContext& link, const std::string& identity)
{
    bool statusRead = false;
    for (int attempt = 0; attempt < kStatusTries && !statusRead; ++attempt) {
        if (attempt == 1)
            link.feedback.tellWithoutDisplay("no status from the controller; asking " +
                                             std::to_string(kStatusTries - 1) +
                                             " times more for its identity and status");
        std::string user;
        std::string userText;
        if (GetUserIdentity(link, user)) {
            gUserIdentity = user;
            userText = user + "\r\n";
        } else {
            gUserIdentity = kNoIdentity;
        }
        std::string status;
        statusRead = ReadPlcStatus(link, status);
        if (statusRead)
            link.feedback.showInfo(FormatIdentityText(link.variant, identity + userText, status, ""));
    }
    return statusRead;
}

enum class ProgramCommand { Start, Stop };

bool runOrStop(LinkContext& link, ProgramCommand command)
{
    const BusyHold busy(link.feedback);
    ByteArray login;
    bool result = false;
    ServiceReply reply;
    std::optional<BusyPointer> pointer;
    const bool connected = ConnectToController(link, login);
    if (connected) {
        const std::string identity = BytesToString(login, false);
        pointer.emplace(link.feedback);
        if (command == ProgramCommand::Start) {
            reply = StartPlc(link);
            result = reply.done() && showIdentityAndStatus(link, identity);
        } else {
            // A Stop without answer leaves the status to tell whether the program stopped; a refused
            // one did not stop it.
            reply = StopPlc(link);
            result = !reply.refused() && showIdentityAndStatus(link, identity);
        }
    }
    ByteArray logout;
    const bool loggedOut = LogoutFromController(link, logout);
    pointer.reset();
    if (!result && connected && !loggedOut)
        TellControllerStoppedAnswering(link.feedback);
    if (!result)
        link.feedback.showWarning(ServiceFailureText(reply));
    return result;
}

bool gotoWithPointer(LinkContext& link, LaunchResult (*launch)(LinkContext&), const char* waitingText)
{
    const BusyHold busy(link.feedback);
    LaunchResult result;
    {
        BusyPointer pointer(link.feedback);
        result = launch(link);
    }
    if (!result.launched)
        link.feedback.showWarning(ServiceFailureText(result.reply));
    else if (waitingText)
        link.feedback.showStatus(waitingText);
    return result.launched;
}

} // namespace

bool DoRun(LinkContext& link) { return runOrStop(link, ProgramCommand::Start); }
bool DoStop(LinkContext& link) { return runOrStop(link, ProgramCommand::Stop); }

bool DoReset(LinkContext& link, std::uint8_t mode)
{
    const BusyHold busy(link.feedback);
    ByteArray response;
    LoginToController(link, response, false, false);
    const ServiceReply reply = ResetPlc(link, mode);
    LogoutFromController(link, response);
    if (!reply.done())
        link.feedback.showWarning(ServiceFailureText(reply));
    return reply.done();
}

bool DoIdentity(LinkContext& link)
{
    const BusyHold busy(link.feedback);
    std::string identity;
    std::string status;
    std::string cycle;
    ServiceReply statusReply;
    if (!ReadIdentityAndStatus(link, identity, status, cycle, &statusReply)) {
        link.feedback.showWarning(kCommunicationErrorText);
        return false;
    }
    // An identity without its state would say "Status: " and nothing.
    if (!statusReply.done()) {
        link.feedback.showWarning(ServiceFailureText(statusReply));
        return false;
    }
    // Shown directly, not as an information box: a command run waits for its OK too.
    link.feedback.showBox(FormatIdentityText(link.variant, identity, status, cycle), vbOKOnly, kAppTitle);
    return true;
}

bool DoGotoBootloader(LinkContext& link) { return gotoWithPointer(link, LaunchBootloader, "Waiting for Bootloader"); }
bool DoGotoRuntimeSystem(LinkContext& link) { return gotoWithPointer(link, LaunchRuntimeSystem, nullptr); }

bool DoGotoBootstrapLoader(LinkContext& link)
{
    const BusyHold busy(link.feedback);
    const LaunchResult result = LaunchBootstrapLoader(link);
    if (result.launched)
        return true;
    link.feedback.showWarning(ServiceFailureText(result.reply));
    if (link.interface == ifCan)
        ResetCanInterface(link); // nothing of the aborted exchange may wait in the receive path
    return false;
}

} // namespace plclink
