/*
 * Sends the debugging requests and judges their answers. The function-block and code-coverage
 * calls get their bytes from the layout functions and pass through ExchangeService, whereas a
 * breakpoint is set by two plain RAM writes. Only the coverage command takes the busy hold and
 * shows its own message; the function-block call leaves the reply to its caller.
 */
#include "plclink/link/services/DebugServices.h"

#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/DebugServiceLayouts.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceExchange.h"

namespace plclink {
namespace {

constexpr std::size_t kMinCoverageAnswer = 3;

void writeRam(LinkContext& link, Address address, ByteView data)
{
    MemoryArea area = maRamData;
    std::int16_t status = 0;
    ModifyMemory(link, address, area, data, static_cast<std::int16_t>(data.size()), true, status);
}

} // namespace

std::optional<ServiceReply> RunFunctionBlock(LinkContext& link, std::string& text)
{
    const std::optional<ByteArray> request = FunctionBlockRequest(link.variant, text);
    if (!request)
        return std::nullopt;
    return ExchangeService(link, *request);
}

bool SendCodeCoverageCommand(LinkContext& link, std::uint16_t command, Address low, Address high, ByteArray& response)
{
    // The list-file window's buttons can be pressed while a former command waits for its answer.
    const std::optional<BusyHold> busy = HoldBusyUnlessBusy();
    // The hold is a named local, so it lasts until the function returns, over the exchange and
    // over the message box too.
    if (!busy)
        return false;
    const ServiceReply reply = ExchangeService(link, CodeCoverageRequest(link.variant, command, low, high), response);
    // Silence gives false without a box; the box below is for an answer that was refused or too
    // short.
    if (!reply.answered)
        return false;
    if (reply.done() && response.size() >= kMinCoverageAnswer)
        return true;
    link.feedback.showBox(reply.wrongPassword() ? kWrongPasswordText : "Not supported", vbOKOnly, "Code Coverage");
    return false;
}

void SetBreakpoint(LinkContext& link, Address address)
{
    // The address has to be in its slot before the trigger is written, since the trigger makes the
    // controller take what the slot holds at that moment.
    writeRam(link, kBreakpointSlotAddress, DWordToBytes(address));
    writeRam(link, kBreakpointTriggerAddress, ByteArray{kBreakpointTrigger});
}

} // namespace plclink
