// Faults the simulator can inject, armed by tests or the command line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sim::controller {

struct Faults {
    // Lasting until changed.
    bool silent = false;               // answer nothing at all, from the moment it is set (mid-transfer too)
    std::uint32_t responseDelayMs = 0; // every answer waits this long first
    std::size_t splitChunk = 0;        // serial output written in chunks of this many bytes ...
    std::uint32_t splitPauseMs = 0;    // ... with this pause between them

    // Counted down / used up by the exchanges they hit.
    int ignoreRequests = 0;                       // requests neither acknowledged nor answered
    int dropFinalAcks = 0;                        // responses that end without the final acknowledge
    int wrongAckBlocks = 0;                       // acknowledges that carry the next block's number
    std::optional<std::size_t> cutResponseAtByte; // block protocol: the response stops after this many bytes

    // SDO transfers (variants 2 and 3 on CAN), each for the next transfer it applies to.
    std::optional<int> loseSegment;     // upload: this segment (1-based over the transfer) is not sent the first time
    std::optional<int> wrongToggleAt;   // segmented transfer: this segment (or its answer) carries the wrong toggle
    std::optional<int> abortAtMessage;  // this message of the server's side of a transfer is an abort instead
    std::optional<int> cutSdoAtMessage; // the server goes silent after this many messages of a transfer
    // A controller writing its program memory: the server's message of this number in the next transfer
    // to the bulk object 0x1F50 (1 answers the initiate, 2 the first segment) ...
    std::optional<int> slowBulkAnswerAt;
    std::uint32_t slowBulkAnswerMs = 0; // ... goes out this late

    // File reads.
    std::optional<std::uint16_t> fileReadCount; // a read block claims this data count, whatever it carries:
    int fileReadCountAt = 1;                    // the block of this number in the next read (1: the first)
    int refusedFileReads = 0; // File Read Cont answered with an error and junk, the block kept for the next
};

} // namespace sim::controller
