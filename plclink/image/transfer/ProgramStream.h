// The program stream of service Download: a runtime system or an application from the image, in
// blocks of 128 bytes that begin with the service code (in front of a runtime system, in place of an
// application's first byte), with the stream's own CRC behind the last block.
#pragma once
#include "plclink/image/transfer/DownloadProgress.h"
#include "plclink/image/transfer/LoadedFile.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/BlockDriver.h"

#include <cstdint>
#include <optional>

namespace plclink {

// What the stream's CRC must come to: unchecked, or the file's CRC (none when the file has no
// readable one, which nothing matches).
struct StreamCrcCheck {
    bool applies = false;
    std::optional<std::uint32_t> fileCrc;
};

// One stream: its block number, its CRC as it goes out, and the bytes not yet sent.
class ProgramStream {
public:
    // transferSize is what block 1 announces on CAN: every byte the stream sends.
    // The feedback's window events run between blocks, so a cancel can reach the stream.
    ProgramStream(Feedback& feedback, BlockSink& sink, bool runtimeSystem, std::uint32_t transferSize,
                  StreamCrcCheck check, std::size_t wordSize);

    // Buffers the byte and sends a block whenever more than a block is buffered.
    bool take(std::uint8_t byte);
    // Sends what is buffered, the last block with the CRC (alone in one more when it does not fit);
    // false when a block fails or the CRC is not the file's.
    bool finish();

private:
    bool sendBlock(bool last);
    void start();
    void feedCrc(ByteView bytes);
    bool appendCrc(ByteArray& block, const SendOptions& options);

    Feedback& m_feedback;
    BlockSink& m_sink;
    const bool m_runtimeSystem;
    const std::uint32_t m_transferSize;
    const StreamCrcCheck m_check;
    // The CRC word's bytes, those of the variant.
    const std::size_t m_wordSize;
    std::uint16_t m_blockNo = 1;
    std::int32_t m_crc = 0;
    ByteArray m_word;
    bool m_crcMatch = true;
    ByteArray m_buffer;
};

// The runtime system or the application area of the image, as one stream through the driver that the
// session's variant and interface choose.
bool DownloadProgramArea(LinkContext& link, const LoadedFile& file, MemoryArea area, DownloadProgress& progress);

} // namespace plclink
