// Recording files as a removable drive may bring them: any header, channel table and records read
// without a fault; the reader gives no more records than the header counts or the file holds; what
// decodes encodes to the same bytes; every record read turns into its CSV line.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/ScratchFiles.h"
#include "monitor/core/records/format/CsvExport.h"
#include "monitor/core/records/format/DataFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace monitor::records;

namespace {

// The input: the header, the length of the channel table's start (the rest of the table is 0 bytes),
// that start, then the records' bytes; a file shorter than a header when the input is.
std::string fileOf(fuzz::FuzzInput& input)
{
    const auto header = input.takeBytes(kHeaderSize);
    std::string file(reinterpret_cast<const char*>(header.data()), header.size());
    if (header.size() < kHeaderSize)
        return file;
    const auto tableStart = input.takeBytes(input.take<std::uint16_t>() % (kChannelTableSize + 1));
    std::string table(kChannelTableSize, '\0');
    std::copy(tableStart.begin(), tableStart.end(), table.begin());
    return file + table + input.restText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string bytes = fileOf(input);
    const std::string path = fuzz::scratchFile("recording.strg", bytes);

    IsValidDataFile(path);
    DataFileReader reader(path);
    if (!reader.head())
        return 0;
    const DataFileHead& head = *reader.head();
    fuzz::expect(head.channels.count <= kMaxChannels, "a table holds at most 256 channels");
    const auto headerBytes =
        std::span<const std::uint8_t, kHeaderSize>(reinterpret_cast<const std::uint8_t*>(bytes.data()), kHeaderSize);
    fuzz::expect(EncodeHeader(DecodeHeader(headerBytes)) == *reinterpret_cast<const HeaderBytes*>(headerBytes.data()),
                 "a header decoded encodes to its bytes");
    const std::string table = EncodeChannelTable(head.channels);
    fuzz::expect(DecodeChannelTable(std::span<const std::uint8_t, kChannelTableSize>(
                                        reinterpret_cast<const std::uint8_t*>(table.data()), kChannelTableSize),
                                    head.channels.count) == head.channels,
                 "a channel table encoded decodes to itself");

    const std::size_t held = bytes.size() < kRecordsOffset ? 0 : (bytes.size() - kRecordsOffset) / kRecordSize;
    std::size_t read = 0;
    std::string csv = WriteCsvHeader(head.channels);
    stc_storage_record record;
    while (reader.next(record)) {
        ++read;
        fuzz::expect(read <= head.header.RecordCount && read <= held, "no record beyond the count or the file");
        const RecordBytes encoded = EncodeRecord(record);
        fuzz::expect(DecodeRecord(encoded) == record, "a record encoded decodes to itself");
        csv += WriteCsvRow(head.channels, record);
    }
    return 0;
}
