// The request layer: one request and its response over the selected interface, with the driver of
// the protocol variant (variant 1 the block driver, variants 2 and 3 the CODESYS driver), and the
// sessions on top of it: the login with its retries over serial bit rates and the other protocol
// variant, the recognition of variant 3 from the login answer, the CAN block-transfer probe, the logout.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/SendOptions.h"

#include <array>
#include <cstdint>
#include <string>

namespace plclink {

// Byte 0 of a request is the service code; bytes 0-1 of most responses a status word, which this
// layer leaves to the services.
// Opens the interface first; false when it is not ready (a login tries it again), the variant is
// not 1..3 or the driver fails. A long wait gives the controller a minute to answer.
bool SendServiceRequest(const LinkContext& link, ByteView request, const SendOptions& options = {});
bool ReceiveServiceResponse(const LinkContext& link, ByteArray& response, const SendOptions& options = {});

// The bit-rate part of MSComm1's settings ("57600" of "57600,n,8,1"); empty without ports.
std::string GetSerialBaudRate(SerialPorts* ports);
// Index 0 orders the list for the current rate and gives that rate; 1-5 set MSComm1 to the entry.
std::string SelectLoginBaudRate(SerialPorts* ports, std::uint8_t index);

// One login, or with scanRates on RS232 a try at each of the six rates; with switchProtocol in
// the other variant, both asked with a scan's waits. Opens the interface first, also one that failed
// before. True for a valid answer, left in the response (variant 1 without its status word). A
// valid answer of variants 2 and 3 that is long enough selects variant 3 or 2.
bool LoginToController(LinkContext& link, ByteArray& response, bool switchProtocol, bool scanRates);
// The login of every operation, with every retry and the block-transfer probe. False, with the
// variant it started with, when the interface is not ready or the user cancelled.
bool ConnectToController(LinkContext& link, ByteArray& response);
// The logout request, even after a cancel; its status word is not looked at.
bool LogoutFromController(const LinkContext& link, ByteArray& response);

} // namespace plclink
