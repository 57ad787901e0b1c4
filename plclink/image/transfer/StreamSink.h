// Where the program stream's blocks go, chosen once a session for its protocol variant and interface:
// the variant-1 block driver, the block frames of variants 2 and 3 on a serial line, or their SDO
// downloads to the bulk object on CAN (block transfers when the controller took them at the login).
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/SendOptions.h"

#include <cstdint>
#include <memory>

namespace plclink {

class BlockSink {
public:
    virtual ~BlockSink() = default;
    virtual bool send(std::uint16_t blockNo, ByteView block, bool last, const BlockSendOptions& options) = 0;
};

// The sink of the variant and interface; for an interface that variants 2 and 3 have no way over, one
// that refuses every block.
std::unique_ptr<BlockSink> StreamSinkFor(ProtocolVariant variant, LinkInterface interface, bool canBlockTransfers);

} // namespace plclink
