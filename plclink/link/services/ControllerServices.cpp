#include "plclink/link/services/ControllerServices.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/link/services/ControllerServiceLayouts.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/link/services/ServiceMessages.h"

namespace plclink {
namespace {

void paintPendingStatus() { ProcessPendingWindowEvents(); }

bool logout()
{
    ByteArray response;
    return LogoutFromController(response);
}

enum class AfterLaunch { LoginToBootloader, Nothing };

struct LaunchOutcome {
    ServiceReply reply; // the switch's; taken when done
    bool loggedOut = false;
};

// Connects and sends the switch; when the controller takes it, shows the text and logs out. A
// refused switch closes the session it opened.
LaunchOutcome launch(MakerService service, const std::string& statusText, AfterLaunch after)
{
    LaunchOutcome outcome;
    ByteArray response;
    if (!ConnectToController(response))
        return outcome;
    outcome.reply = ExchangeService(MakerCodeByte(service));
    if (!outcome.reply.done()) {
        if (outcome.reply.answered)
            logout();
        return outcome;
    }
    ShowStatus(statusText);
    paintPendingStatus();
    outcome.loggedOut = logout();
    // The bootloader needs time to start; ReconnectToBootloader is the caller's later step.
    if (outcome.loggedOut && after == AfterLaunch::LoginToBootloader)
        LoginToController(response, false, false);
    ShowStatus("");
    return outcome;
}

// A session of one exchange: connect, the request, and a logout once it was answered. Not answered
// when the login failed.
ServiceReply sessionExchange(ByteView request, ByteArray& response)
{
    ByteArray login;
    if (!ConnectToController(login))
        return {};
    const ServiceReply reply = ExchangeService(request, response);
    if (reply.answered)
        logout();
    return reply;
}

} // namespace

ServiceReply StartPlc() { return ExchangeService(ByteArray{ssStart}); }

ServiceReply StopPlc() { return ExchangeService(ByteArray{ssStop}); }

bool StopSafetyController()
{
    const ServiceReply reply = StopPlc();
    TellWrongPassword(reply.status);
    return reply.done();
}

bool ReadPlcStatus(std::string& status, ServiceReply* reply)
{
    ByteArray response;
    const ServiceReply exchanged = ExchangeService(ByteArray{ssReadPlcStatus}, response);
    if (reply)
        *reply = exchanged;
    if (!exchanged.done())
        return false;
    const auto text = PlcStatusText(response);
    if (!text)
        return false;
    status = *text;
    return true;
}

std::int32_t ReadProgramId()
{
    ByteArray response;
    return ExchangeService(ByteArray{ssReadProgramId}, response).done() ? ProgramIdOf(response) : 0;
}

ServiceReply ResetPlc(std::uint8_t mode)
{
    const bool hard = mode == 2;
    WindowDialogs* window = MainDialogs();
    if (hard) {
        TellLongOperation("the controller's answer to the hard reset, once it acknowledged the request,");
        if (window)
            window->setBusyPointer(true);
        ShowTransferProgress(psEraseStart, 0, "");
    }
    const ServiceReply reply = ExchangeService(ResetRequest(mode), hard ? ReplyWait::Long : ReplyWait::Short);
    if (hard) {
        if (window)
            window->setBusyPointer(false);
        ShowTransferProgress(psEraseEnd, 0, "");
    }
    return reply;
}

bool CheckTargetId(std::int32_t& targetId)
{
    ByteArray response;
    // The answer is the transformed id itself, without a status word.
    if (!ExchangeService(CheckTargetIdRequest(), response).answered || response.size() < 4)
        return false;
    targetId = ReadDWordLE(TransformTargetId(response, TargetIdChallenge()));
    return true;
}

bool GetCycleTime(std::string& text)
{
    ByteArray response;
    if (!ExchangeService(MakerCodeByte(msGetCycleTime), response).done())
        return false;
    const auto cycle = CycleTimeText(response);
    if (!cycle)
        return false;
    text = *cycle;
    return true;
}

bool GetIdentity(std::string& first, std::string& second)
{
    ByteArray response;
    if (!ExchangeService(MakerCodeByte(msGetIdentity), response).done())
        return false;
    IdentityTextsOf(response, first, second);
    return true;
}

bool GetCrcSum(std::string& text) { return GetCrcSumReply(text).done(); }

ServiceReply GetCrcSumReply(std::string& text)
{
    text.clear();
    ByteArray response;
    const ServiceReply reply = ExchangeService(MakerCodeByte(msGetCrcSum), response);
    if (reply.done())
        text = CrcSumText(response);
    return reply;
}

ServiceReply UploadProgram(Address offset, ByteArray& data)
{
    ByteArray response;
    const ServiceReply reply = ExchangeService(UploadProgramRequest(offset), response);
    data = reply.done() ? ResponseData(response) : ByteArray();
    return reply;
}

bool SendPassword()
{
    ByteArray response;
    // A controller without a password does not offer the service: nothing stands in the way then.
    const ServiceReply reply = ExchangeService(PasswordRequest(gPassword), response);
    return reply.done() || reply.status == std::optional<std::int16_t>(rsNoService);
}

ServiceReply ClearStatistic(std::uint8_t selector) { return ExchangeService(ClearStatisticRequest(selector)); }

bool SelectBankAddress(std::int16_t bankSwitch, std::uint32_t bank)
{
    if (gProtocolVariant == pvTricore)
        return true;
    return ExchangeService(BankAddressSelectRequest(bankSwitch, bank)).done();
}

bool GetUserIdentity(std::string& identity)
{
    if (OnSerialInterface())
        DiscardSerialInput(50);
    identity.clear();
    ByteArray response;
    if (!ExchangeService(MakerCodeByte(msGetUserIdentity), response).done())
        return false;
    identity = UserIdentityText(response);
    return true;
}

bool BuildCrcSum(Address start, std::uint32_t size, ByteArray& response)
{
    return ExchangeService(BuildCrcSumRequest(start, size), response).done();
}

ServiceReply SetRs232Baudrate(std::uint8_t code)
{
    ByteArray response;
    return sessionExchange(SetRs232BaudrateRequest(code), response);
}

ServiceReply SetCanBaudrate(std::uint16_t kbits)
{
    ByteArray response;
    return sessionExchange(SetCanBaudrateRequest(kbits), response);
}

LaunchResult LaunchBootloader()
{
    const LaunchOutcome outcome = launch(msToBootloader, "Launching Bootloader", AfterLaunch::LoginToBootloader);
    return {outcome.loggedOut, outcome.reply};
}

LaunchResult LaunchBootstrapLoader()
{
    const LaunchOutcome outcome = launch(msToBootstraploader, "Launching Bootstraploader", AfterLaunch::Nothing);
    return {outcome.reply.done(), outcome.reply};
}

LaunchResult LaunchRuntimeSystem()
{
    const LaunchOutcome outcome = launch(msToRuntimeSystem, "Launching Runtime System", AfterLaunch::Nothing);
    return {outcome.loggedOut, outcome.reply};
}

bool ReconnectToBootloader()
{
    ByteArray response;
    if (!ConnectToController(response)) {
        CloseInterface();
        if (gProtocolVariant == pvVorplex)
            gCanBaudCode = CanBaudToCode(125);
    }
    return true;
}

bool GetDownloadId(std::string& id)
{
    id.clear();
    ByteArray response;
    if (!sessionExchange(CommandTextRequest("GetDownloadId"), response).done())
        return false;
    const auto node = DownloadIdOf(response);
    if (!node)
        return false;
    id = *node;
    return true;
}

bool SetDownloadId(const std::string& id)
{
    ByteArray response;
    if (gProtocolVariant == pvVorplex) {
        ConnectToController(response);
        std::int16_t node = static_cast<std::int16_t>(LeadingNumber(id));
        std::int16_t idToPlc = 0, idFromPlc = 0;
        ComputeCanIds(node, idToPlc, idFromPlc);
        // The controller takes the new identifier without an answer.
        const bool sent = SendServiceRequest(AssignModulIdentifierRequest(idToPlc));
        logout();
        return sent;
    }
    if (gProtocolVariant != pvC167 && gProtocolVariant != pvTricore)
        return false;
    return sessionExchange(CommandTextRequest("SetDownloadId " + id), response).done() &&
           IsDownloadIdConfirmation(response);
}

bool ReadIdentityAndStatus(std::string& identity, std::string& status, std::string& cycle, ServiceReply* statusReply)
{
    ByteArray response;
    if (!ConnectToController(response)) {
        cycle.clear();
        return false;
    }
    identity = BytesToString(response, false);
    std::string user;
    if (GetUserIdentity(user)) {
        gUserIdentity = user;
        identity += "\r\n" + gUserIdentity;
    } else {
        gUserIdentity = kNoIdentity;
    }
    ReadPlcStatus(status, statusReply);
    cycle.clear();
    if (status == kStatusRunning)
        GetCycleTime(cycle);
    return logout();
}

bool ReadIdentityAndMemoryMap()
{
    ByteArray response;
    if (!ConnectToController(response)) {
        gLzsIdentity = kNoIdentity;
        return false;
    }
    const std::string key = GetIdentityKey(BytesToString(response, false));
    // A map that could not be read is read again, even from the same controller.
    if (key != gLzsIdentity || !gMemoryMapValid) {
        gLzsIdentity = key;
        if (!gDisableMapReading)
            gMemoryMapValid = ReadMemoryMap();
    }
    return logout();
}

} // namespace plclink
