/*
 * Carries out controller services over a LinkContext: each builds a request, sends it through
 * ExchangeService and takes values out of the response. Functions that only make the exchange,
 * such as StopPlc and ReadPlcStatus, do not log in and rely on the caller's session. Others, such
 * as SetCanBaudrate and ReadIdentityAndStatus, connect, do their work and log out. A reply keeps
 * answered and done apart: in the shared session helpers the first decides whether a logout
 * follows, the second whether the service succeeded. Identity and map results are also kept in
 * globals such as gUserIdentity and gMemoryMapValid.
 */
#include "plclink/link/services/ControllerServices.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/can/CanLink.h"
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

bool logout(LinkContext& link)
{
    ByteArray response;
    return LogoutFromController(link, response);
}

enum class AfterLaunch { LoginToBootloader, Nothing };

// The reply stays at its default when the login failed. loggedOut becomes true only after an
// accepted switch; the logout that follows a refusal leaves it false.
struct LaunchOutcome {
    ServiceReply reply; // the switch's; taken when done
    bool loggedOut = false;
};

// Connects and sends the switch; when the controller takes it, shows the text and logs out. A
// refused switch closes the session it opened.
LaunchOutcome launch(LinkContext& link, MakerService service, const std::string& statusText, AfterLaunch after)
{
    LaunchOutcome outcome;
    ByteArray response;
    if (!ConnectToController(link, response))
        return outcome;
    outcome.reply = ExchangeService(link, MakerCodeByte(link.variant, service));
    if (!outcome.reply.done()) {
        if (outcome.reply.answered)
            logout(link);
        return outcome;
    }
    link.feedback.showStatus(statusText);
    link.feedback.processPendingWindowEvents();
    outcome.loggedOut = logout(link);
    // The bootloader needs time to start; ReconnectToBootloader is the caller's later step.
    if (outcome.loggedOut && after == AfterLaunch::LoginToBootloader)
        LoginToController(link, response, false, false);
    link.feedback.showStatus("");
    return outcome;
}

// A session of one exchange: connect, the request, and a logout once it was answered. Not answered
// when the login failed.
ServiceReply sessionExchange(LinkContext& link, ByteView request, ByteArray& response)
{
    // The login answer goes to a buffer of its own, so response is left for the service's answer
    // and stays untouched when the connection fails.
    ByteArray login;
    if (!ConnectToController(link, login))
        return {};
    const ServiceReply reply = ExchangeService(link, request, response);
    if (reply.answered)
        logout(link);
    return reply;
}

} // namespace

ServiceReply StartPlc(LinkContext& link)
{
    return ExchangeService(link, ByteArray{ssStart}, {.pauseBeforeFinalAcknowledge = true});
}

ServiceReply StopPlc(LinkContext& link) { return ExchangeService(link, ByteArray{ssStop}); }

bool StopSafetyController(LinkContext& link)
{
    const ServiceReply reply = StopPlc(link);
    TellWrongPassword(link.feedback, reply.status);
    return reply.done();
}

// Sets status only when the controller gave a state that PlcStatusText knows; on failure the
// caller's old text stays. The reply pointer may be null. Otherwise it receives the outcome before
// that check, so a reply that is done can go with a false result.
bool ReadPlcStatus(LinkContext& link, std::string& status, ServiceReply* reply)
{
    ByteArray response;
    const ServiceReply exchanged = ExchangeService(link, ByteArray{ssReadPlcStatus}, response);
    if (reply)
        *reply = exchanged;
    if (!exchanged.done())
        return false;
    const auto text = PlcStatusText(link.variant, response);
    if (!text)
        return false;
    status = *text;
    return true;
}

std::int32_t ReadProgramId(LinkContext& link)
{
    ByteArray response;
    return ExchangeService(link, ByteArray{ssReadProgramId}, response).done() ? ProgramIdOf(response) : 0;
}

ServiceReply ResetPlc(LinkContext& link, std::uint8_t mode)
{
    const bool hard = mode == 2;
    // Only the hard reset waits long for its answer, so the user is told first, and pointer and
    // progress show it. The second hard branch ends both whether the exchange succeeded or not.
    if (hard) {
        TellLongOperation(link, "the controller's answer to the hard reset, once it acknowledged the request,");
        link.feedback.setBusyPointer(true);
        link.feedback.showTransferProgress(link.variant, psEraseStart, 0, "");
    }
    const ServiceReply reply =
        ExchangeService(link, ResetRequest(mode), {.wait = hard ? ReplyWait::Long : ReplyWait::Short});
    if (hard) {
        link.feedback.setBusyPointer(false);
        link.feedback.showTransferProgress(link.variant, psEraseEnd, 0, "");
    }
    return reply;
}

bool CheckTargetId(LinkContext& link, std::int32_t& targetId)
{
    ByteArray response;
    // The answer is the transformed id itself, without a status word.
    if (!ExchangeService(link, CheckTargetIdRequest(), response).answered || response.size() < 4)
        return false;
    // The challenge must be the one sent in the request. targetId is written only here, so it
    // keeps its value when there was no answer or one under four bytes.
    targetId = ReadDWordLE(TransformTargetId(response, TargetIdChallenge()));
    return true;
}

bool GetCycleTime(LinkContext& link, std::string& text)
{
    ByteArray response;
    if (!ExchangeService(link, MakerCodeByte(link.variant, msGetCycleTime), response).done())
        return false;
    const auto cycle = CycleTimeText(response);
    if (!cycle)
        return false;
    text = *cycle;
    return true;
}

bool GetIdentity(LinkContext& link, std::string& first, std::string& second)
{
    ByteArray response;
    if (!ExchangeService(link, MakerCodeByte(link.variant, msGetIdentity), response).done())
        return false;
    IdentityTextsOf(response, first, second);
    return true;
}

bool GetCrcSum(LinkContext& link, std::string& text) { return GetCrcSumReply(link, text).done(); }

ServiceReply GetCrcSumReply(LinkContext& link, std::string& text)
{
    // Cleared first so that a failed exchange cannot leave an earlier sum in text.
    text.clear();
    ByteArray response;
    const ServiceReply reply = ExchangeService(link, MakerCodeByte(link.variant, msGetCrcSum), response);
    if (reply.done())
        text = CrcSumText(response);
    return reply;
}

ServiceReply UploadProgram(LinkContext& link, Address offset, ByteArray& data)
{
    ByteArray response;
    const ServiceReply reply = ExchangeService(link, UploadProgramRequest(link.variant, offset), response);
    // The old content of data is replaced in either case, so a failed upload leaves no bytes of an
    // earlier block.
    data = reply.done() ? ResponseData(response) : ByteArray();
    return reply;
}

bool SendPassword(LinkContext& link)
{
    ByteArray response;
    // A controller without a password does not offer the service: nothing stands in the way then.
    const ServiceReply reply = ExchangeService(link, PasswordRequest(link.variant, gPassword), response);
    // An exchange that brought no status does not equal rsNoService and counts as a failure, as
    // other refusals do.
    return reply.done() || reply.status == std::optional<std::int16_t>(rsNoService);
}

ServiceReply ClearStatistic(LinkContext& link, std::uint8_t selector)
{
    return ExchangeService(link, ClearStatisticRequest(link.variant, selector));
}

bool SelectBankAddress(LinkContext& link, std::int16_t bankSwitch, std::uint32_t bank)
{
    // For pvTricore nothing is sent and the call counts as success, so callers need not tell the
    // variants apart.
    if (link.variant == pvTricore)
        return true;
    return ExchangeService(link, BankAddressSelectRequest(link.variant, bankSwitch, bank)).done();
}

bool GetUserIdentity(LinkContext& link, std::string& identity)
{
    // Bytes left over on the serial line could be taken for the beginning of the answer, so they
    // are dropped first.
    if (link.onSerialLine())
        DiscardSerialInput(link, 50);
    identity.clear();
    ByteArray response;
    if (!ExchangeService(link, MakerCodeByte(link.variant, msGetUserIdentity), response).done())
        return false;
    identity = UserIdentityText(response);
    return true;
}

bool BuildCrcSum(LinkContext& link, Address start, std::uint32_t size, ByteArray& response)
{
    return ExchangeService(link, BuildCrcSumRequest(link.variant, start, size), response).done();
}

ServiceReply SetRs232Baudrate(LinkContext& link, std::uint8_t code)
{
    ByteArray response;
    return sessionExchange(link, SetRs232BaudrateRequest(link.variant, code), response);
}

ServiceReply SetCanBaudrate(LinkContext& link, std::uint16_t kbits)
{
    ByteArray response;
    return sessionExchange(link, SetCanBaudrateRequest(link.variant, kbits), response);
}

LaunchResult LaunchBootloader(LinkContext& link)
{
    // Success means that the controller took the switch and the logout went through. The login to
    // the bootloader that launch then tries does not affect the result.
    const LaunchOutcome outcome = launch(link, msToBootloader, "Launching Bootloader", AfterLaunch::LoginToBootloader);
    return {outcome.loggedOut, outcome.reply};
}

LaunchResult LaunchBootstrapLoader(LinkContext& link)
{
    const LaunchOutcome outcome = launch(link, msToBootstraploader, "Launching Bootstraploader", AfterLaunch::Nothing);
    // Unlike in the other two launches, success rests on the accepted switch alone; a failed
    // logout does not undo it.
    return {outcome.reply.done(), outcome.reply};
}

LaunchResult LaunchRuntimeSystem(LinkContext& link)
{
    const LaunchOutcome outcome = launch(link, msToRuntimeSystem, "Launching Runtime System", AfterLaunch::Nothing);
    return {outcome.loggedOut, outcome.reply};
}

bool ReconnectToBootloader(LinkContext& link)
{
    ByteArray response;
    if (!ConnectToController(link, response)) {
        CloseInterface(link);
        if (link.variant == pvVorplex)
            gCanBaudCode = CanBaudToCode(125);
    }
    return true;
}

// The id is empty after a failure, but also after a success when the answer carries the prefix
// with no number behind it.
bool GetDownloadId(LinkContext& link, std::string& id)
{
    id.clear();
    ByteArray response;
    if (!sessionExchange(link, CommandTextRequest("GetDownloadId"), response).done())
        return false;
    const auto node = DownloadIdOf(link.variant, response);
    if (!node)
        return false;
    id = *node;
    return true;
}

bool SetDownloadId(LinkContext& link, const std::string& id)
{
    ByteArray response;
    if (link.variant == pvVorplex) {
        ConnectToController(link, response);
        const auto node = static_cast<std::int16_t>(LeadingNumber(id));
        FitCanSettingsToVariant(link.variant);
        // The controller takes the new identifier without an answer.
        const bool sent =
            SendServiceRequest(link, AssignModulIdentifierRequest(link.variant, CanIdsOf(link.variant, node).toPlc));
        logout(link);
        return sent;
    }
    if (link.variant != pvC167 && link.variant != pvTricore)
        return false;
    // sessionExchange must run first, as it fills response. A reply that is done is not enough;
    // the text has to confirm the number as well.
    return sessionExchange(link, CommandTextRequest("SetDownloadId " + id), response).done() &&
           IsDownloadIdConfirmation(response);
}

bool ReadIdentityAndStatus(LinkContext& link, std::string& identity, std::string& status, std::string& cycle,
                           ServiceReply* statusReply)
{
    ByteArray response;
    if (!ConnectToController(link, response)) {
        cycle.clear();
        return false;
    }
    // The login answer itself is the identity text. The user identity is appended to it and kept
    // in gUserIdentity, where FormatIdentityText finds it.
    identity = BytesToString(response, false);
    std::string user;
    if (GetUserIdentity(link, user)) {
        gUserIdentity = user;
        identity += "\r\n" + gUserIdentity;
    } else {
        gUserIdentity = kNoIdentity;
    }
    ReadPlcStatus(link, status, statusReply);
    // GetCycleTime writes only on success, so without this a failed reading would leave the
    // caller's old text.
    cycle.clear();
    if (status == kStatusRunning)
        GetCycleTime(link, cycle);
    return logout(link);
}

bool ReadIdentityAndMemoryMap(LinkContext& link)
{
    ByteArray response;
    if (!ConnectToController(link, response)) {
        // Forgets the last controller, so that its key no longer matches at the next login, even
        // if the same one comes back.
        gLzsIdentity = kNoIdentity;
        return false;
    }
    const std::string key = GetIdentityKey(link.variant, BytesToString(response, false));
    // A map that could not be read is read again, even from the same controller.
    if (key != gLzsIdentity || !gMemoryMapValid) {
        gLzsIdentity = key;
        if (!gDisableMapReading)
            gMemoryMapValid = ReadMemoryMap(link);
    }
    // The result is that of the logout, not of the map; whether a map reading succeeded stands in
    // gMemoryMapValid.
    return logout(link);
}

} // namespace plclink
