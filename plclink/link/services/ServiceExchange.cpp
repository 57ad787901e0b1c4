#include "plclink/link/services/ServiceExchange.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Requests.h"

namespace plclink {

ServiceReply ExchangeService(ByteView request, ByteArray& response, ReplyWait wait)
{
    if (!SendServiceRequest(request, wait))
        return {};
    if (!ReceiveServiceResponse(response, wait))
        return {false, std::nullopt, true};
    return {true, StatusWordOf(response), true};
}

bool DoneOrTold(const ServiceReply& reply)
{
    if (!reply.done() && gInterfaceReady)
        ShowWarning(ServiceFailureText(reply));
    return reply.done();
}

void TellWrongPassword(std::optional<std::int16_t> status)
{
    if (IsWrongPassword(status))
        ShowWarning(kWrongPasswordText);
}

void TellLongOperation(const std::string& what)
{
    if (gProtocolVariant != pvVorplex)
        TellLongWait(what, kLongReplyWaitMs);
}

ServiceReply ExchangeService(ByteView request, ReplyWait wait)
{
    ByteArray response;
    return ExchangeService(request, response, wait);
}

} // namespace plclink
