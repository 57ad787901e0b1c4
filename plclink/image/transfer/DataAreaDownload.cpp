#include "plclink/image/transfer/DataAreaDownload.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/files/MemoryMap.h"
#include "plclink/image/transfer/DownloadChecks.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceExchange.h"

#include <optional>
#include <string>

namespace plclink {
namespace {

constexpr std::int16_t kDataPiece = 96;
// A variant-3 flash area whose bytes end with a whole piece is closed by a piece of no bytes.
constexpr std::int16_t kEndMarkerCount = 0;
// In variant 3 a data area's progress stays on the erase until this many bytes are read.
constexpr std::uint32_t kVariant3AreaBytesWhileErasing = 12288;

// Where a data area comes from and whether it lies in flash.
struct DataAreaPlan {
    MemoryArea code = maRuntimeSystem;
    std::uint32_t count = 0; // the area's Length
    Address start = 0;
    std::string crcText;
    const char* label = "";
    bool flash = false;
};

std::optional<DataAreaPlan> planDataArea(LinkContext& link, const LoadedFile& loaded, MemoryArea area)
{
    const FileArea& program = loaded.program();
    if (gBinFile) {
        MemoryArea code = maRuntimeSystem;
        if (!FindAreaOfAddress(link.variant, gBinStartAddress, code))
            return std::nullopt;
        const bool flash =
            code == maRuntimeSystem || code == maApplicationProgram || code == maUserFlash || code == maDataFlash;
        return DataAreaPlan{code, program.Length, gBinStartAddress, program.CrcText, "", flash};
    }
    if (area == maApplicationProgram)
        return DataAreaPlan{area, program.Length, program.StartAddress, program.CrcText, "Application Program", true};
    const DataAreaEntry* entry = FindDataArea(area);
    if (!entry)
        return std::nullopt;
    const FileArea& file = loaded.area(entry->file);
    const bool flash = area == maUserFlash || area == maDataFlash || area == maFileFlash;
    return DataAreaPlan{area, file.Length, RangeOfDataArea(area).Base, file.CrcText, entry->name, flash};
}

// The pieces of a data area from its start, and the progress that follows them: a flash area shows
// its erase first, in variant 3 until its first bytes are read, and its pieces wait as long as the
// controller takes to erase it.
class DataAreaPieces {
public:
    // A file that carries a run-time system goes to the bootloader, which answers a flash write sooner.
    DataAreaPieces(LinkContext& link, const DataAreaPlan& plan, bool toBootloader, DownloadProgress& progress)
        : m_link(link),
          m_plan(plan),
          m_options{.wait = plan.flash ? ReplyWait::Long : ReplyWait::Short, .fromBootloader = toBootloader},
          m_progress(progress),
          m_toSend(bytesToSend(link.variant, plan)),
          m_label(ShownAreaLabel(plan.label)),
          m_address(plan.start)
    {
    }

    bool send()
    {
        announce();
        m_data = ReadImageBytes(imageAreaOf(m_plan), 0, m_toSend);
        const bool ok = sendWholePieces();
        advance(static_cast<std::uint32_t>(m_offset));
        return ok && !m_link.cancel.requested() && sendRest();
    }

    void end()
    {
        m_progress.transferStep(m_link.variant, psEraseEnd, 0, "");
        m_progress.transferStep(m_link.variant, psEnd, 0, "");
    }

private:
    // In variant 3 a retain area goes without its stored CRC word.
    static std::uint32_t bytesToSend(ProtocolVariant variant, const DataAreaPlan& plan)
    {
        const bool retainV3 = variant == pvTricore && (plan.code == maMemoryRetain || plan.code == maVarRetain);
        return plan.count - (retainV3 ? CrcWordSizeOf(variant) : 0);
    }

    // A binary file's bytes lie where the image keeps the runtime system.
    static MemoryArea imageAreaOf(const DataAreaPlan& plan) { return gBinFile ? maRuntimeSystem : plan.code; }

    void announce()
    {
        if (m_plan.flash) {
            TellLongOperation(m_link,
                              "each answer while the controller writes " + std::string(m_plan.label) + " to its flash");
            m_progress.transferStep(m_link.variant, psEraseStart, 0, "");
        } else {
            m_progress.transferStep(m_link.variant, psLoadStart, static_cast<std::int32_t>(m_toSend), m_label);
        }
    }

    bool sendWholePieces()
    {
        bool ok = true;
        for (; ok && !m_link.cancel.requested() && m_data.size() - m_offset >= static_cast<std::size_t>(kDataPiece);
             m_offset += kDataPiece) {
            ok = sendPiece(kDataPiece, m_wireCode);
            advance(static_cast<std::uint32_t>(m_offset + kDataPiece));
        }
        return ok;
    }

    // The bytes short of a whole piece; a variant-3 flash area of whole pieces ends with the marker.
    bool sendRest()
    {
        if (m_offset < m_data.size()) {
            const bool ok = sendPiece(static_cast<std::int16_t>(m_data.size() - m_offset), m_wireCode);
            m_progress.transferStep(m_link.variant, psAdvance, static_cast<std::int32_t>(m_sentSinceAdvance), "");
            return ok;
        }
        if (m_link.variant == pvTricore && m_plan.flash)
            return sendPiece(kEndMarkerCount, m_plan.code);
        return true;
    }

    bool sendPiece(std::int16_t count, std::int16_t wireCode)
    {
        ByteArray request = MemoryBlockHeader(WireAddress(m_plan.code, m_address), count, wireCode);
        const auto first = m_data.begin() + static_cast<std::ptrdiff_t>(m_offset);
        request.insert(request.end(), first, first + count);
        std::int16_t status = 0;
        m_link.feedback.processWindowEvents();
        const bool done = DownloadData(m_link, request, status, m_options);
        m_address += static_cast<Address>(count);
        m_sentSinceAdvance += static_cast<std::uint32_t>(count);
        return done;
    }

    void advance(std::uint32_t readSoFar)
    {
        if (m_link.variant == pvTricore && readSoFar < kVariant3AreaBytesWhileErasing)
            return;
        m_progress.transferStep(m_link.variant, psEraseEnd, 0, "");
        m_progress.transferStep(m_link.variant, psLoadStart, static_cast<std::int32_t>(m_toSend), m_label);
        m_progress.transferStep(m_link.variant, psAdvance, static_cast<std::int32_t>(m_sentSinceAdvance), "");
        m_sentSinceAdvance = 0;
    }

    LinkContext& m_link;
    const DataAreaPlan& m_plan;
    const SendOptions m_options;
    DownloadProgress& m_progress;
    const std::uint32_t m_toSend;
    const std::string m_label;
    const std::int16_t m_wireCode = WireAreaCode(m_link.variant, m_plan.code);
    ByteArray m_data;
    Address m_address;
    std::size_t m_offset = 0;
    std::uint32_t m_sentSinceAdvance = 0;
};

// Build CRC Sum over what the area holds, short of its stored CRC word; an EEPROM area goes unchecked.
bool areaStoredIntact(LinkContext& link, const DataAreaPlan& plan)
{
    if (!gWithCrc || plan.code == maEeprom ||
        ControllerCrcAgrees(link, plan.start, plan.count - link.crcWordSize(), plan.crcText))
        return true;
    link.feedback.showWarning("CRC failed");
    return false;
}

} // namespace

bool DownloadDataArea(LinkContext& link, const LoadedFile& file, MemoryArea& area, DownloadProgress& progress)
{
    const std::optional<DataAreaPlan> plan = planDataArea(link, file, area);
    if (!plan) {
        link.feedback.showWarning("Invalid options for binary download");
        return false;
    }
    if (gBinFile)
        area = plan->code;
    if (!HoldsCrcWord(link, plan->count, file.path, plan->label))
        return false;
    DataAreaPieces pieces(link, *plan, file.hasRuntimeSystem, progress);
    const bool ok = pieces.send() && areaStoredIntact(link, *plan);
    if (ok)
        link.feedback.waitMs(kFlashSettleMs);
    pieces.end();
    return ok;
}

} // namespace plclink
