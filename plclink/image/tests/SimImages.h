// Image bytes as the simulated controller keeps them, for the transfer tests.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "sim/controller/services/Signature.h"

namespace plclink::testing {

// The bytes with the controller's signature of them behind, as a flash area holds them.
inline ByteArray withSignature(ByteArray bytes, int wordSize)
{
    const std::uint32_t signature = sim::controller::signatureOf(bytes, wordSize, true);
    for (int i = 0; i < wordSize; ++i)
        bytes.push_back(static_cast<std::uint8_t>(signature >> (8 * i)));
    return bytes;
}

} // namespace plclink::testing
