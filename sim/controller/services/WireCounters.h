// What the controller's transports saw on the wire besides whole requests: the model keeps the
// counts, the frame parser and the lines add to them.
#pragma once
#include <cstdint>

namespace sim::controller {

struct ParserStats {
    std::uint64_t discardedBytes = 0; // bytes before a frame start, or of a false start
    std::uint64_t checksumErrors = 0;
    std::uint64_t lengthErrors = 0; // length field beyond kMaxFramePayload
    std::uint64_t staleResyncs = 0; // partial frames given up after an input gap
};

struct WireCounters {
    ParserStats parser;
    std::uint64_t garbledBytes = 0; // serial bytes received at another rate than the controller's
    std::uint64_t strayAcks = 0;    // acknowledges that belonged to no exchange
    std::uint64_t abandonedResponses = 0;
    std::uint64_t finalAcksReceived = 0;
    std::uint64_t sdoAbortsSent = 0;
    // What the links carried, for the benchmarks' measure of the protocols' overhead.
    std::uint64_t serialBytesSent = 0; // the controller's serial output
    std::uint64_t canBusBits = 0;      // every frame the node saw on the bus, both ways
};

} // namespace sim::controller
