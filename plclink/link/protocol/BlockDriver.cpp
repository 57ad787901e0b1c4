/*
 * Fixes one way for a transfer when the driver is built, then turns each block into a single call
 * of the matching frame or SDO function. Successive blocks share the SDO state held in the object,
 * so a transfer sends all its blocks through the same object. The link context is kept by pointer
 * and must outlive it.
 */
#include "plclink/link/protocol/BlockDriver.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/Variant1Driver.h"

namespace plclink {

BlockDriver BlockDriver::Codesys(const LinkContext& link, SdoObject object)
{
    if (link.onSerialLine())
        return {link, Way::SerialFrames, object};
    if (link.interface == ifCan)
        return {link, link.canBlockActive ? Way::SdoBlockDownloads : Way::SdoDownloads, object};
    return {link, Way::None, object};
}

BlockDriver BlockDriver::ForStream(const LinkContext& link)
{
    // Tested before the interface, so variant 1 keeps its own frames on CAN as well.
    if (link.variant == pvVorplex)
        return {link, Way::Variant1Frames, kBulkObject};
    return Codesys(link, kBulkObject);
}

bool BlockDriver::send(std::uint16_t blockNo, ByteView block, bool last, const SendOptions& options)
{
    const std::uint8_t lastFlag = last ? 1 : 0;
    switch (m_way) {
    case Way::Variant1Frames: return Drv1SendBlock(*m_link, blockNo, block, lastFlag, options);
    case Way::SerialFrames: return Drv2SerialSendBlock(*m_link, blockNo, block, lastFlag, options);
    case Way::SdoBlockDownloads:
        // A block download carries data; an empty block goes as an ordinary download.
        if (!block.empty())
            return SdoBlockDownload(*m_link, m_sdo, m_object.index, m_object.subIndex, blockNo, block, lastFlag,
                                    options);
        // The empty block continues with the same m_sdo and block number.
        [[fallthrough]];
    case Way::SdoDownloads:
        return SdoDownload(*m_link, m_sdo, m_object.index, m_object.subIndex, blockNo, block, lastFlag, options);
    case Way::None: return false;
    }
    return false;
}

} // namespace plclink
