// The debugging services: running a function block of the controller's application, steering its
// code coverage, and setting a breakpoint. Inside a session the caller opened.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/services/ServiceMessages.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

// The call text NAME(TYPE:value;...) is upper-cased and stripped of blanks in place. The controller
// ran the block when the reply is done; none, nothing sent, for an invalid text.
std::optional<ServiceReply> RunFunctionBlock(LinkContext& link, std::string& text);

// False at once while an operation or an earlier command runs (the buttons stay live during its
// wait). An answer of fewer than 3 bytes or with another status than 0 shows "Not supported" ("Wrong
// password" for status 112) and gives false.
bool SendCodeCoverageCommand(LinkContext& link, std::uint16_t command, Address low, Address high, ByteArray& response);

// Two memory writes: the address into its slot, then the trigger byte. Their outcome is not
// looked at; in variant 3 they need gDebugMode.
void SetBreakpoint(LinkContext& link, Address address);

} // namespace plclink
