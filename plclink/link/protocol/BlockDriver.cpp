#include "plclink/link/protocol/BlockDriver.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/Variant1Driver.h"

namespace plclink {

BlockDriver BlockDriver::Codesys(LinkInterface interface, bool canBlockTransfers, SdoObject object)
{
    if (interface == ifRs232 || interface == ifUsb)
        return {Way::SerialFrames, object};
    if (interface == ifCan)
        return {canBlockTransfers ? Way::SdoBlockDownloads : Way::SdoDownloads, object};
    return {Way::None, object};
}

BlockDriver BlockDriver::ForStream(ProtocolVariant variant, LinkInterface interface, bool canBlockTransfers)
{
    if (variant == pvVorplex)
        return {Way::Variant1Frames, kBulkObject};
    return Codesys(interface, canBlockTransfers, kBulkObject);
}

bool BlockDriver::send(std::uint16_t blockNo, ByteView block, bool last, const BlockSendOptions& options)
{
    const std::uint8_t lastFlag = last ? 1 : 0;
    switch (m_way) {
    case Way::Variant1Frames: return Drv1SendBlock(blockNo, block, lastFlag);
    case Way::SerialFrames: return Drv2SerialSendBlock(blockNo, block, lastFlag, options.wait);
    case Way::SdoBlockDownloads:
        // A block download carries data; an empty block goes as an ordinary download.
        if (!block.empty())
            return SdoBlockDownload(m_object.index, m_object.subIndex, blockNo, block, lastFlag, options.transferSize);
        [[fallthrough]];
    case Way::SdoDownloads:
        return SdoDownload(m_object.index, m_object.subIndex, blockNo, block, lastFlag, options.transferSize);
    case Way::None: return false;
    }
    return false;
}

} // namespace plclink
