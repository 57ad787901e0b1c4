// The SDO client of variants 2 and 3 on CAN: downloads (expedited, segmented, block) and uploads
// (expedited, segmented, block) of the controller's objects, one 8-byte message a step to the
// controller's node, the answers from it (CanIdsOf).
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/SendOptions.h"

#include <cstdint>

namespace plclink {

inline constexpr std::uint16_t kSdoRequestIndex = 0x1025;
inline constexpr std::uint16_t kSdoRequestSubIndex = 1;
inline constexpr std::uint16_t kSdoResponseSubIndex = 3;
inline constexpr std::uint16_t kSdoBulkIndex = 0x1F50;
inline constexpr std::uint16_t kSdoBulkSubIndex = 1;

// A download holds at most this many bytes not yet sent (7 on the way and 255 behind them).
inline constexpr std::size_t kMaxSdoPending = 262;
// The block size the client asks for in a block upload.
inline constexpr std::uint8_t kSdoUploadBlockSize = 127;

// What one download keeps between the blocks its caller hands over; its caller holds it for the
// transfer, so no other transfer meets it.
struct SdoDownloadState {
    ByteArray pending;          // bytes not yet sent
    std::uint8_t toggle = 0;    // toggle of the next segment and of its answer
    std::uint8_t blockSize = 0; // segments per block, as the server asked
    std::uint8_t sequence = 0;  // sequence number of the last block-download segment sent
};

// Block number 1 opens a transfer of the options' transferSize bytes (announced unless the block is the whole of
// an expedited one), later blocks go on with it, the last flag closes it. A transfer that would leave
// more than kMaxSdoPending bytes waiting, and an empty first block, are refused (false, nothing sent).
// The bulk object's answers may take a minute, the initiate's included; a request's take the
// ordinary 1500 ms; a scan's every one kScanReplyWaitMs.
bool SdoDownload(const LinkContext& link, SdoDownloadState& state, std::uint16_t index, std::uint16_t subIndex,
                 std::uint16_t block, ByteView data, std::uint8_t last, const SendOptions& options);
bool SdoBlockDownload(const LinkContext& link, SdoDownloadState& state, std::uint16_t index, std::uint16_t subIndex,
                      std::uint16_t block, ByteView data, std::uint8_t last, const SendOptions& options);
// The whole object in one call: a block upload while the link takes CAN block transfers, else expedited or segmented.
// A long wait lengthens the answers of the request object; the bulk object's are always long. The
// initiate is asked up to three times, but only once when its long wait ran out.
bool SdoUpload(const LinkContext& link, std::uint16_t index, std::uint16_t subIndex, ByteArray& data,
               const SendOptions& options = {});
// A transfer the server took and did not see end (cancelled between its blocks or inside a wait) is
// given up with an abort, so the server does not hold it open; nothing is sent when none is open.
void SdoAbortOpenTransfer(const LinkContext& link);

} // namespace plclink
