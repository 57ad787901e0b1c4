/*
 * Hides the link's protocol behind one send call, so that the sender of a stream only numbers its
 * blocks and marks the last. StreamSinkFor picks the sink by the variant first and the interface
 * second. The sinks keep no position in the stream: block number, last flag and options come with
 * each call, and a driver's result goes back unchanged.
 */
#include "plclink/image/transfer/StreamSink.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/SdoClient.h"
#include "plclink/link/protocol/Variant1Driver.h"

namespace plclink {
namespace {

std::uint8_t lastFlag(bool last) { return last ? 1 : 0; }

// Variant 1 waits for its acknowledges as its driver does, whatever the send.
class Variant1Sink final : public BlockSink {
public:
    bool send(std::uint16_t blockNo, ByteView block, bool last, const BlockSendOptions&) override
    {
        return Drv1SendBlock(blockNo, block, lastFlag(last));
    }
};

class SerialFrameSink final : public BlockSink {
public:
    bool send(std::uint16_t blockNo, ByteView block, bool last, const BlockSendOptions& options) override
    {
        // The sender sets the wait; the transfer size is not passed on.
        return Drv2SerialSendBlock(blockNo, block, lastFlag(last), options.wait);
    }
};

class BulkObjectSink final : public BlockSink {
public:
    explicit BulkObjectSink(bool blockTransfers) : m_blockTransfers(blockTransfers) {}

    bool send(std::uint16_t blockNo, ByteView block, bool last, const BlockSendOptions& options) override
    {
        // An empty block takes the plain download below even when block transfers are on.
        if (m_blockTransfers && !block.empty())
            return SdoBlockDownload(kSdoBulkIndex, kSdoBulkSubIndex, blockNo, block, lastFlag(last),
                                    options.transferSize);
        return SdoDownload(kSdoBulkIndex, kSdoBulkSubIndex, blockNo, block, lastFlag(last), options.transferSize);
    }

private:
    bool m_blockTransfers;
};

class NoWaySink final : public BlockSink {
public:
    bool send(std::uint16_t, ByteView, bool, const BlockSendOptions&) override { return false; }
};

} // namespace

std::unique_ptr<BlockSink> StreamSinkFor(ProtocolVariant variant, LinkInterface interface, bool canBlockTransfers)
{
    // Tested before the interface, so variant 1 gets its own driver even on CAN.
    if (variant == pvVorplex)
        return std::make_unique<Variant1Sink>();
    if (interface == ifRs232 || interface == ifUsb)
        return std::make_unique<SerialFrameSink>();
    if (interface == ifCan)
        return std::make_unique<BulkObjectSink>(canBlockTransfers);
    // The caller gets no null pointer; its first block fails instead.
    return std::make_unique<NoWaySink>();
}

} // namespace plclink
