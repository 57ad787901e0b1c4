// A variant-1 reply (an acknowledge or a block frame) joined from the CAN messages that carry it,
// as a pure function.
#pragma once
#include "plclink/link/base/ByteArray.h"

namespace plclink {

enum class Variant1Reply {
    Collecting,   // more messages must follow
    Complete,     // exactly an acknowledge's 6 bytes, or a block frame as long as its length word + 8
    BadStart,     // it begins with neither 0x55 0x55 nor 0xAA 0xAA
    NoFrameBytes, // the message held no more than its sequence byte and added nothing
};

// Appends the message's frame bytes, those after its sequence byte (which is not checked), to the
// reply collected so far, and says where the reply stands then.
Variant1Reply AddVariant1Message(ByteArray& reply, ByteView message);

} // namespace plclink
