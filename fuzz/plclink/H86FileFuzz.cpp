// The whole H86 file reader with any text and any choice of file areas: no size is ever negative, a
// record split into records of one byte each reads to the same image and areas, and the file's data
// written again from its lowest address read back to the same bytes at the same places.
#include "fuzz/plclink/H86FileData.h"
#include "fuzz/plclink/ProtocolVariant.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/testing/H86TestText.h"

#include <cstdint>
#include <string>

using namespace plclink;

namespace {

constexpr std::size_t kMaxInput = 16384;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    fuzz::pickProtocolVariant(input.take<std::uint8_t>());
    const auto enabled = input.take<std::uint16_t>();
    const auto lzsBase = input.take<std::uint8_t>();
    const std::string text = input.restText();

    H86ReadSettings settings = CurrentH86ReadSettings(gProtocolVariant);
    settings.map.lzs = {0x1000u * (lzsBase % 32u), 0x1000u * (1u + lzsBase / 32u)};
    for (std::size_t i = 0; i < settings.areas.size(); ++i)
        settings.areas[i].Enabled = (enabled >> i & 1) != 0;
    settings.areas[faAny].StartAddress = 0x100u * (enabled >> 12u);
    settings.bootstrapMode = (enabled & 0x8000) != 0;

    const H86Image read = ReadH86Text(text, settings);
    const std::optional<H86AddressRange> range = H86AddressRangeOf(text);
    fuzz::expect(!range || (range->span >= 0 && range->end - range->lowest == static_cast<std::uint64_t>(range->span)),
                 "a span is never negative and is the data's extent");
    LineReader lines(text);
    for (std::string_view line; lines.next(line);)
        fuzz::expect(GetH86DataLength(line) >= 0, "no record's length is negative");

    if (!read.error) {
        const H86Image single = ReadH86Text(plclink::test::oneByteRecords(text), settings);
        fuzz::expect(!single.error, "records of one byte read as their record does");
        fuzz::expect(single.image.runs() == read.image.runs() && single.areas == read.areas &&
                         single.info == read.info && single.areasFromImageStart == read.areasFromImageStart,
                     "records of one byte give the image and areas of their record");
    }

    const fuzz::H86FileData file = fuzz::h86FileData(text);
    if (file.read && !file.bytes.empty() && file.lowest + double(file.bytes.size()) <= 4294967296.0) {
        const std::string written = H86FileText(file.bytes, static_cast<std::uint32_t>(file.lowest), 16, "");
        const fuzz::H86FileData again = fuzz::h86FileData(written);
        fuzz::expect(again.read && again.lowest == file.lowest, "a written file reads back from the same address");
        fuzz::expect(again.holds(file), "a written file reads back to the same bytes");
    }
    ResetGlobalState();
    return 0;
}
