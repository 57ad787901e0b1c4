#include "plclink/image/transfer/ProgramStream.h"

#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/transfer/CrcWord.h"
#include "plclink/image/transfer/DownloadChecks.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <string>
#include <utility>

namespace plclink {
namespace {

constexpr std::size_t kStreamBlock = 128;
constexpr std::uint8_t kServiceDownload = 100;
// The service code and a 0 in front of a runtime system's stream.
constexpr std::uint8_t kRuntimePrefixLength = 2;
constexpr std::int16_t kStatusRefused = 110;
// The first two blocks wait as long as the controller takes to erase its flash.
constexpr std::uint16_t kBlocksWhileErasing = 2;

// The bar shows the erase until this many bytes are read, and the load from then on.
constexpr std::size_t kStreamBytesWhileErasing = 256;
// The bar and counter follow the bytes read at this interval, not at 256.
constexpr std::size_t kStreamProgressInterval = 257;

ByteArray takeBlock(ByteArray& bytes)
{
    const auto take = static_cast<std::ptrdiff_t>(std::min(kStreamBlock, bytes.size()));
    ByteArray block(bytes.begin(), bytes.begin() + take);
    bytes.erase(bytes.begin(), bytes.begin() + take);
    return block;
}

// The erase (animated in variant 3) until the load begins, then the bar counts the bytes read.
class StreamProgress {
public:
    StreamProgress(DownloadProgress& progress, ProtocolVariant variant, std::uint32_t length, std::string label)
        : m_progress(progress), m_length(length), m_label(std::move(label)), m_animate(variant == pvTricore)
    {
    }

    void startErasing()
    {
        m_progress.showStatus("Erasing Flash Memory");
        if (m_animate)
            m_progress.startBusyAnimation();
    }

    void beforeByte(std::size_t read)
    {
        if (read == kStreamBytesWhileErasing) {
            if (m_animate)
                m_progress.stopBusyAnimation();
            m_progress.showBar(static_cast<std::int32_t>(m_length));
            const std::string bytes = std::to_string(static_cast<long long>(m_length));
            m_progress.showStatus("Loading " + bytes + " Bytes " + m_label);
        }
        if (read % kStreamProgressInterval == 0)
            m_progress.updateBar(static_cast<std::int32_t>(read));
    }

    void readingEnded(std::size_t read)
    {
        if (m_animate)
            m_progress.stopBusyAnimation();
        m_progress.updateBar(static_cast<std::int32_t>(read));
    }

    void end()
    {
        m_progress.hideBar();
        m_progress.showStatus("");
    }

private:
    DownloadProgress& m_progress;
    std::uint32_t m_length;
    std::string m_label;
    bool m_animate;
};

// The stream's bytes of the area: a runtime system whole; an application without its stored CRC
// word, which the stream's end carries anew.
ByteArray streamBytes(MemoryArea area, std::uint32_t length, std::size_t wordSize)
{
    const std::uint32_t count = area == maRuntimeSystem ? length : length - static_cast<std::uint32_t>(wordSize);
    return ReadImageBytes(area, 0, count);
}

bool sendWhileReading(LinkContext& link, ByteView bytes, ProgramStream& stream, StreamProgress& shown)
{
    bool ok = true;
    std::size_t read = 0;
    for (; ok && !link.cancel.requested() && read < bytes.size(); ++read) {
        shown.beforeByte(read);
        ok = stream.take(bytes[read]);
    }
    shown.readingEnded(read);
    return ok && !link.cancel.requested();
}

// The controller's answer to the whole stream: only the bootloader of a runtime system may lack the
// service, and variant 1 must answer an application.
bool streamAccepted(LinkContext& link, MemoryArea area)
{
    ByteArray response;
    if (!ReceiveServiceResponse(link, response))
        return !(link.variant == pvVorplex && area == maApplicationProgram);
    const std::optional<std::int16_t> status = StatusWordOf(response);
    if (status == std::optional<std::int16_t>(rsNoService) && !StartsWith(gLzsIdentity, "BOOTLD B"))
        return false;
    return status != std::optional<std::int16_t>(kStatusRefused);
}

// A runtime system goes whole with its stored CRC, so the stream's own CRC comes on top of Length:
// announce what is sent, or a server that checks the size refuses the transfer.
std::uint32_t streamTransferSize(const FileArea& program, bool runtime, std::size_t wordSize)
{
    return program.Length + (runtime ? std::uint32_t{kRuntimePrefixLength} + static_cast<std::uint32_t>(wordSize) : 0);
}

// The bootstrap modes and a runtime system send the stream unchecked.
StreamCrcCheck crcCheckOf(const LoadedFile& file)
{
    return {!gBootstrapMode && !gBootstrapAutoMode && !file.hasRuntimeSystem, file.programCrc};
}

// On a serial line only the first blocks' acknowledge waits out the erase; on CAN every answer of the
// bulk object may come as late, since the controller may be writing its program memory meanwhile.
const char* streamWaitTold(const LinkContext& link)
{
    return link.onSerialLine() ? "each acknowledge of the first blocks while the controller erases its flash"
                               : "each answer while the controller writes its program memory";
}

} // namespace

ProgramStream::ProgramStream(Feedback& feedback, BlockSink& sink, bool runtimeSystem, std::uint32_t transferSize,
                             StreamCrcCheck check, std::size_t wordSize)
    : m_feedback(feedback),
      m_sink(sink),
      m_runtimeSystem(runtimeSystem),
      m_transferSize(transferSize),
      m_check(check),
      m_wordSize(wordSize)
{
}

bool ProgramStream::take(std::uint8_t byte)
{
    m_buffer.push_back(byte);
    if (m_buffer.size() <= kStreamBlock)
        return true;
    m_feedback.processWindowEvents();
    const bool sent = sendBlock(false);
    if (sent)
        ++m_blockNo;
    return sent;
}

bool ProgramStream::finish()
{
    bool ok = true;
    while (ok && !m_buffer.empty()) {
        const bool last = m_buffer.size() <= kStreamBlock;
        ok = sendBlock(last);
        if (!last && ok)
            ++m_blockNo;
    }
    return ok;
}

// The stream begins with the service code: in front of a runtime system, in place of an application's
// first byte.
void ProgramStream::start()
{
    if (m_runtimeSystem)
        m_buffer.insert(m_buffer.begin(), {kServiceDownload, 0});
    else if (!m_buffer.empty())
        m_buffer[0] = kServiceDownload;
}

bool ProgramStream::sendBlock(bool last)
{
    const SendOptions options{.wait = m_blockNo <= kBlocksWhileErasing ? ReplyWait::Long : ReplyWait::Short,
                              .transferSize = m_transferSize};
    const bool first = m_blockNo == 1;
    if (first)
        start();
    ByteArray block = takeBlock(m_buffer);
    const std::size_t skip = first && m_runtimeSystem ? std::min<std::size_t>(kRuntimePrefixLength, block.size()) : 0;
    feedCrc(ByteView(block).subspan(skip));
    bool sent = true;
    if (last)
        sent = appendCrc(block, options);
    sent = sent && m_sink.send(m_blockNo, block, last, options);
    if (!m_crcMatch && gWithCrc)
        return false;
    return sent;
}

void ProgramStream::feedCrc(ByteView bytes)
{
    for (const std::uint8_t value : bytes) {
        m_word.push_back(value);
        if (m_word.size() == m_wordSize) {
            m_crc = CrcAddWord(m_crc, m_word, m_wordSize);
            m_word.clear();
        }
    }
}

// The CRC goes behind the last block, or alone in one more when the block has no room for it; false
// when the block before it fails.
bool ProgramStream::appendCrc(ByteArray& block, const SendOptions& options)
{
    if (m_check.applies && m_check.fileCrc != CrcWordOf(m_crc, m_wordSize))
        m_crcMatch = false;
    ByteArray crc = DWordToBytes(static_cast<std::uint32_t>(m_crc));
    crc.resize(m_wordSize);
    if (block.size() <= kStreamBlock - m_wordSize) {
        block = AppendBytes(block, crc);
        return true;
    }
    const bool sent = m_sink.send(m_blockNo, block, false, options);
    ++m_blockNo;
    block = crc;
    return sent;
}

bool DownloadProgramArea(LinkContext& link, const LoadedFile& file, MemoryArea area, DownloadProgress& progress)
{
    const std::uint32_t length = file.program().Length;
    const char* label = area == maRuntimeSystem ? "Runtime System" : "Application Program";
    if (!HoldsCrcWord(link, length, ExtractFileName(file.path), label))
        return false;
    StreamProgress shown(progress, link.variant, length, ShownAreaLabel(label));
    const bool runtime = file.hasRuntimeSystem;
    BlockDriver driver = BlockDriver::ForStream(link);
    ProgramStream stream(link.feedback, driver, runtime,
                         streamTransferSize(file.program(), runtime, link.crcWordSize()), crcCheckOf(file),
                         link.crcWordSize());
    TellLongOperation(link, streamWaitTold(link));
    shown.startErasing();
    const bool ok = sendWhileReading(link, streamBytes(area, length, link.crcWordSize()), stream, shown) &&
                    stream.finish() && streamAccepted(link, area);
    shown.end();
    return ok;
}

} // namespace plclink
