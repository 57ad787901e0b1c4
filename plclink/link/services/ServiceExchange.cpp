/*
 * Sends one service request, takes its response and sums both up in a reply that DoneOrTold can
 * turn into a warning for the engineer.
 */
#include "plclink/link/services/ServiceExchange.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/Requests.h"

namespace plclink {

ServiceReply ExchangeService(LinkContext& link, ByteView request, ByteArray& response, const SendOptions& options)
{
    if (!SendServiceRequest(link, request, options))
        return {};
    // The last member is true from here on, as the request went out; without a response the reply
    // still carries no status.
    if (!ReceiveServiceResponse(link, response, options))
        return {false, std::nullopt, true};
    // A response under two bytes counts as received but has no status, so StatusWordOf leaves the
    // middle member empty.
    return {true, StatusWordOf(response), true};
}

bool DoneOrTold(Feedback& feedback, const ServiceReply& reply)
{
    if (!reply.done() && gInterfaceReady)
        feedback.showWarning(ServiceFailureText(reply));
    return reply.done();
}

void TellWrongPassword(Feedback& feedback, std::optional<std::int16_t> status)
{
    if (IsWrongPassword(status))
        feedback.showWarning(kWrongPasswordText);
}

void TellLongOperation(LinkContext& link, const std::string& what)
{
    if (link.variant != pvVorplex)
        link.feedback.tellLongWait(what, kLongReplyWaitMs);
}

void TellControllerStoppedAnswering(Feedback& feedback)
{
    if (gInterfaceReady)
        feedback.tellWithoutDisplay("the controller stopped answering");
}

ServiceReply ExchangeService(LinkContext& link, ByteView request, const SendOptions& options)
{
    ByteArray response;
    return ExchangeService(link, request, response, options);
}

} // namespace plclink
