#include "plclink/link/services/ServiceExchange.h"

#include "plclink/link/protocol/Requests.h"

namespace plclink {

ServiceReply ExchangeService(ByteView request, ByteArray& response)
{
    if (!SendServiceRequest(request) || !ReceiveServiceResponse(response))
        return {};
    return ReplyOf(response);
}

ServiceReply ExchangeService(ByteView request)
{
    ByteArray response;
    return ExchangeService(request, response);
}

} // namespace plclink
