#include "monitor/core/records/format/CsvExport.h"

#include "monitor/core/records/format/CsvValueText.h"
#include "monitor/core/records/format/DataFile.h"
#include "monitor/core/records/format/LocalTime.h"
#include "monitor/core/records/format/Utf16Text.h"
#include "platform/codepage/Codepage.h"
#include "platform/files/FileReplacement.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace monitor::records {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Text is written in pieces of about this size, so an export of a full file never holds the
// whole text and the system is called seldom.
constexpr std::size_t kWriteChunk = 1 << 20;
// The longest record line: the date and time fields, and each channel's quoted value and ';'.
constexpr std::size_t kMaxRowBytes = 2 * (kMaxLongTimeText + 3) + kMaxChannels * (kMaxCsvValueText + 3) + 2;

bool lastChannel(const ChannelTable& channels, std::size_t i) { return i + 1 == channels.count; }

char* putText(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Record lines, written straight into a buffer. They hold only digits, signs, points, "nan",
// "inf", quotes and separators: ASCII, the same bytes in UTF-8 and in Windows-1251.
class CsvRows {
public:
    explicit CsvRows(const ChannelTable& channels) : m_channels(channels) {}

    // Writes the record's line at out, which has room for kMaxRowBytes; the line's end.
    char* put(char* out, const stc_storage_record& record)
    {
        const LocalDateTime when = StampToDateTime(record.Time, record.Date);
        // A file's records mostly share their date: its text is made once a day.
        if (when.year != m_day.year || when.month != m_day.month || when.day != m_day.day) {
            m_day = when;
            m_dateField = CsvField(ShortDateText(when), false);
        }
        out = putText(out, m_dateField);
        *out++ = '"';
        out = PutLongTimeText(out, when);
        *out++ = '"';
        *out++ = ';';
        for (std::size_t i = 0; i < m_channels.count; ++i) {
            *out++ = '"';
            out = PutCsvValueText(out, m_channels.entries[i].ValType, record.Values[i]);
            *out++ = '"';
            if (!lastChannel(m_channels, i))
                *out++ = ';';
        }
        return putText(out, kLineEnd);
    }

private:
    const ChannelTable& m_channels;
    LocalDateTime m_day{0, 0, 0};
    std::string m_dateField;
};

} // namespace

std::string CsvField(std::string_view text, bool last)
{
    std::string field;
    field.reserve(text.size() + 3);
    field += '"';
    for (char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    field += '"';
    if (!last)
        field += ';';
    return field;
}

std::string WriteCsvHeader(const ChannelTable& channels)
{
    std::string line = CsvField("Дата", false) + CsvField("Время", false);
    for (std::size_t i = 0; i < channels.count; ++i) {
        const stc_storage_channel& channel = channels.entries[i];
        std::string title = utf16ToUtf8(channel.Name);
        if (!channel.Unit.empty()) {
            title += ',';
            title += utf16ToUtf8(channel.Unit);
        }
        line += CsvField(title, lastChannel(channels, i));
    }
    return line += kLineEnd;
}

std::string WriteCsvRow(const ChannelTable& channels, const stc_storage_record& record)
{
    std::string line(kMaxRowBytes, '\0');
    line.resize(std::size_t(CsvRows(channels).put(line.data(), record) - line.data()));
    return line;
}

std::string CsvPathOf(const std::string& operationPath)
{
    return std::filesystem::path(operationPath).replace_extension(".csv").string();
}

std::string ExportCsv(const std::string& operationPath)
{
    DataFileReader reader(operationPath);
    if (!reader.head())
        return {};
    const ChannelTable& channels = reader.head()->channels;
    const std::string csvPath = CsvPathOf(operationPath);
    // An export cut short leaves the previous CSV, never a torn one, and no other file beside it is touched.
    platform::FileReplacement csv(csvPath, 0644);
    csv.write(platform::fromUtf8(WriteCsvHeader(channels), platform::Codepage::Windows1251));
    CsvRows rows(channels);
    std::vector<char> buffer(kWriteChunk + kMaxRowBytes);
    char* const start = buffer.data();
    char* out = start;
    stc_storage_record record;
    while (csv.ok() && reader.next(record)) {
        out = rows.put(out, record);
        if (std::size_t(out - start) >= kWriteChunk) {
            csv.write({start, std::size_t(out - start)});
            out = start;
        }
    }
    csv.write({start, std::size_t(out - start)});
    return csv.commit() ? csvPath : std::string();
}

} // namespace monitor::records
