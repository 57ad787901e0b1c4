// One request and its response inside the session the caller opened, as every service sends it.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/services/ServiceMessages.h"

namespace plclink {

// Not answered when the request could not go out or no response came; the response stays in the array.
ServiceReply ExchangeService(ByteView request, ByteArray& response);
ServiceReply ExchangeService(ByteView request);

} // namespace plclink
