// Where a transfer's blocks go, chosen once for the transfer from the interface and protocol variant:
// variant 1's driver, the block frames of variants 2 and 3 on a serial line, or their SDO downloads
// on CAN (block downloads when the controller took them at the login); nowhere on an interface of neither.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/SdoClient.h"
#include "plclink/link/protocol/SendOptions.h"

#include <cstdint>

namespace plclink {

// The object of the controller that an SDO download of variants 2 and 3 writes.
struct SdoObject {
    std::uint16_t index = 0;
    std::uint16_t subIndex = 0;
};
inline constexpr SdoObject kRequestObject{kSdoRequestIndex, kSdoRequestSubIndex};
inline constexpr SdoObject kBulkObject{kSdoBulkIndex, kSdoBulkSubIndex};

class BlockSink {
public:
    virtual ~BlockSink() = default;
    virtual bool send(std::uint16_t blockNo, ByteView block, bool last, const SendOptions& options) = 0;
};

class BlockDriver final : public BlockSink {
public:
    // The way of variants 2 and 3 to the object: requests and bulk data take it in every variant.
    static BlockDriver Codesys(const LinkContext& link, SdoObject object);
    // A program stream's way: variant 1's driver, else that of variants 2 and 3 to the bulk object.
    static BlockDriver ForStream(const LinkContext& link);

    bool send(std::uint16_t blockNo, ByteView block, bool last, const SendOptions& options) override;

private:
    enum class Way { Variant1Frames, SerialFrames, SdoDownloads, SdoBlockDownloads, None };
    BlockDriver(const LinkContext& link, Way way, SdoObject object) : m_link(&link), m_way(way), m_object(object) {}

    const LinkContext* m_link;
    Way m_way;
    SdoObject m_object;
    // The SDO download under way between this transfer's blocks.
    SdoDownloadState m_sdo;
};

} // namespace plclink
