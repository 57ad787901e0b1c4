// The switch between the protocol variants, the CAN identifiers of the controller's node and the
// bit-rate codes.
#pragma once
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <string>

namespace plclink {

// The link's variant, and with it the signature word size and the service offset. A change closes the
// link's interface. Always reports the protocol menus changed.
void SetProtocolVariant(LinkContext& link, ProtocolVariant variant);
// The number of the configuration or a command word: a value outside 1..3 becomes 2 (also in the
// caller's variable), and counts as a change.
void SetProtocolVariant(LinkContext& link, std::int16_t& variant);
// The CAN settings as the variant reads them: in variant 1 gScanFrom "1" becomes "0", in variants 2
// and 3 node 0 (gDownloadId) becomes 32. The identifiers follow from the node where they are used
// (CanIdsOf).
void FitCanSettingsToVariant(ProtocolVariant variant);

// 10..1000 kbit/s to the codes 1..9; 0 for any other rate.
std::uint8_t CanBaudToCode(std::int32_t kbits);
// "10".."1000" for the codes 1..9; empty for any other code.
std::string CanCodeToBaud(int code);
// 9600..115200 baud to the codes 0..5; 0 (9600) for any other rate.
std::uint8_t SerialBaudToCode(std::int32_t baud);

} // namespace plclink
