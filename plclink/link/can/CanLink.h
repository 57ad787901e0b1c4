// The CAN transport: open, close, flush and reset of the adapter selected by gCanBoard (chosen
// when the interface opens), and the send and receive of byte arrays as CAN messages (variant 1 cut
// into a sequence byte and 7 frame bytes, variants 2 and 3 one 8-byte message).
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plclink {

enum CanDriverKind : std::int16_t {
    cdkVci = 0,
    cdkBCan = 1,
    cdkNoDriver = 2,
    cdkPcanUsb = 3,
};

inline constexpr int kCanBoardCount = 20;
// The highest node a controller may have on the bus; node 0 stands for 32 in variants 2 and 3.
inline constexpr int kLastCanNode = 127;
// Variant 1 gives nodes 1 to this one identifiers of their own.
inline constexpr int kLastVariant1Node = 30;
// The boards that run as one VCI generation whatever gVciVersion says: CANblue as the second
// (opened as a network board), tinCAN 161 as the first.
inline constexpr int kBoardCanBlue = 17;
inline constexpr int kBoardTinCan161 = 18;
// The VCI generation a board runs with the user's version; the setting itself stays as the user chose it.
int VciGenerationOf(int board, int version);
// The identifiers of a node's messages to the controller and from it: in variant 1 222 + node for
// nodes 1..30, else 254, and 255; in variants 2 and 3 600h + node and 580h + node, node 0 being 32.
struct CanIds {
    std::int16_t toPlc = 0;
    std::int16_t fromPlc = 0;
};
CanIds CanIdsOf(ProtocolVariant variant, std::int16_t node);
// Those of the link's variant and the controller's node, gDownloadId.
CanIds CanIdsOf(const LinkContext& link);
// The board list of the CAN dialog; empty text for an index outside 0..19.
std::string CanBoardName(int board);
// The driver kind of gCanBoard.
std::int16_t GetCanDriverKind();
std::int16_t CanDriverKindOfBoard(int board);

struct CanBusTiming {
    std::uint8_t bt0 = 0;
    std::uint8_t bt1 = 0;
    std::uint16_t pcanWord = 0;
};
// The bus timing of a bit-rate code 1..9; all 0 for any other code.
CanBusTiming CanBusTimingOfCode(int code);

// A variant-1 send carries at most this many bytes.
inline constexpr std::size_t kMaxVariant1CanSend = 262;
// The messages a send puts on the bus in the protocol variant; false (and none) when a variant-1
// array is longer than kMaxVariant1CanSend.
bool SplitIntoCanMessages(ByteView data, ProtocolVariant variant, std::vector<ByteArray>& messages);

// The driver state (gCanDriverReady ...) is the link layer's shared state.

// Once: chooses the adapter of gCanBoard's driver kind and initialises it; gInterfaceReady and gCanOpen follow. A
// failure shows one warning (the driver's reason, else "CAN Initialisation failed") and leaves
// "CAN Initialisation failed" in the status bar.
void OpenCanInterface(const LinkContext& link);
// Closes the adapter; the next open chooses again.
void CloseCanInterface(const LinkContext& link);
void FlushCanReceive(const LinkContext& link);
void ResetCanInterface(const LinkContext& link);
// True when every message went out; false after eleven refusals of one, for a driver without a
// send path, and for a variant-1 array longer than kMaxVariant1CanSend (nothing is sent then).
bool SendCanMessage(const LinkContext& link, std::int16_t id, ByteView data);
enum class CanReply {
    Complete,
    Silence, // the wait ran out and not one message came
    Failed,  // a cancel, a bad start, a message that ends the wait, a part, no receive path
};
// The open adapter's arrival descriptor (see CanAdapter::arrivalDescriptor); -1 while none is open.
int CanArrivalDescriptor();
// Called before the arrival descriptor may go (the adapter closes or resets), so that whoever
// watches it stops first; an empty function for none.
void SetCanArrivalsClosing(std::function<void()> stopWatching);

// Waits, processing window events, for a complete reply: variant 1 an acknowledge or a whole block
// frame collected from the messages' frame bytes, variants 2 and 3 one 8-byte message. A time-out
// of 0 looks once. data holds the reply when complete and is left alone otherwise.
CanReply ReceiveCanReply(const LinkContext& link, std::int16_t id, ByteArray& data, std::uint32_t timeoutMs);
// True when the reply is complete.
bool ReceiveCanMessage(const LinkContext& link, std::int16_t id, ByteArray& data, std::uint32_t timeoutMs);

} // namespace plclink
