// CSV data files, their export and binary files, with any content, any binary range and any size of
// the PLC parameter area: every byte a CSV file gives lies inside its image buffer, in one area; a
// binary file gives at most the range's bytes and never more than image area 0 holds, its CRC text
// the hex digits of its last word; the export text is whole, also after a failure.
#include "fuzz/plclink/ProtocolVariant.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/image/files/BinFile.h"
#include "plclink/image/files/CsvExport.h"
#include "plclink/image/files/CsvFile.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>
#include <cstdint>

using namespace plclink;

namespace {
constexpr std::size_t kMaxInput = 8192;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto variant = input.take<std::uint8_t>();
    const auto flags = input.take<std::uint8_t>();
    const auto start = input.take<std::uint32_t>();
    const auto end = input.take<std::uint32_t>();
    const auto parameterSize = input.take<std::uint16_t>();
    const std::string separator = (flags & 2) ? "," : ";";
    const std::string text = input.restText();
    fuzz::pickProtocolVariant(variant);

    CsvReadSettings settings;
    settings.map = CurrentMemoryMap();
    // The PLC parameter area as a command word or a controller's map may size it, also beyond its buffer.
    settings.map.plcParameter.Size = parameterSize;
    settings.protocolVariant = gProtocolVariant;
    const int wordSize = CrcWordSizeOf(gProtocolVariant);
    settings.crcWordSize = wordSize;
    settings.separator = separator;
    settings.withCrc = (flags & 1) != 0;
    const CsvImage csv = ReadCsvText(text, settings);
    for (const ImageRun& run : csv.image.runs()) {
        fuzz::expect(run.area == csv.area, "a CSV file fills one area");
        fuzz::expect(std::uint64_t{run.offset} + run.bytes.size() <= ImageBufferSize(run.area),
                     "CSV bytes lie inside their image buffer");
    }
    fuzz::expect(!CsvExportText(text, "FUZZ", separator).text.empty(), "the export text is whole");

    const BinImage bin = ReadBinBytes(text, start, end, wordSize);
    fuzz::expect(bin.bytes.size() <= ImageBufferSize(maRuntimeSystem), "a binary file fits image area 0");
    fuzz::expect(double(bin.bytes.size()) <= std::max(0.0, double(end) - double(start) + 1) || bin.bytes.empty(),
                 "a binary file gives at most its range");
    fuzz::expect(bin.crcText.empty() || bin.crcText.size() == std::size_t(2 * wordSize), "the CRC text is one word");
    ResetGlobalState();
    return 0;
}
