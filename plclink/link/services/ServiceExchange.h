// One request and its response inside the session the caller opened, as every service sends it.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/SendOptions.h"
#include "plclink/link/services/ServiceMessages.h"

namespace plclink {

// Not answered when the request could not go out or no response came; the response stays in the array.
// A long wait is for a service the controller may take a minute over (a flash erase, a long write).
ServiceReply ExchangeService(LinkContext& link, ByteView request, ByteArray& response, const SendOptions& options = {});
ServiceReply ExchangeService(LinkContext& link, ByteView request, const SendOptions& options = {});

// Before a long operation, without a display: "WHAT may take up to 60 s". In variant 1 no wait is long.
void TellLongOperation(LinkContext& link, const std::string& what);

// A failed operation whose controller answered its login but not its closing logout went away while
// the line stayed: without a display the run says so, as it does for a line that went away. Nothing
// once the interface failed, which has said so itself.
void TellControllerStoppedAnswering(Feedback& feedback);

// What a request that got no answer comes to.
inline constexpr ServiceReply kNoAnswer{};
// True when the controller did the service; else its failure is told ("Wrong password" for 112, else
// "Communication Error", also for no answer), unless the port did not open, which has said so itself.
bool DoneOrTold(Feedback& feedback, const ServiceReply& reply);
// A refused password fails every later request too: the engineer learns it ("Wrong password") before
// the failure of the operation. Nothing for another status.
void TellWrongPassword(Feedback& feedback, std::optional<std::int16_t> status);

} // namespace plclink
