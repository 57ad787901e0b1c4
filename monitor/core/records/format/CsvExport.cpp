#include "monitor/core/records/format/CsvExport.h"

#include "monitor/core/records/format/DataFile.h"
#include "monitor/core/records/format/LocalTime.h"
#include "monitor/core/records/format/Utf16Text.h"
#include "platform/codepage/Codepage.h"
#include "qel/model/ValueType.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <utility>

namespace monitor::records {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kValueDecimals = 2;
// Text is converted and written in pieces of about this size, so an export of a full file never
// holds the whole text.
constexpr std::size_t kWriteChunk = 1 << 20;

bool lastChannel(const ChannelTable& channels, std::size_t i) { return i + 1 == channels.count; }

// The CSV is written beside its place and renamed into it when whole, so an export cut short
// leaves the previous CSV, never a torn one.
class CsvFile {
public:
    explicit CsvFile(std::string path)
        : m_path(std::move(path)), m_part(m_path + ".part"),
          m_fd(::open(m_part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
    }
    ~CsvFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_done)
            ::unlink(m_part.c_str());
    }
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    bool ok() const { return m_fd >= 0 && m_ok; }

    void write(std::string_view utf8)
    {
        const std::string bytes = platform::fromUtf8(utf8, platform::Codepage::Windows1251);
        for (std::size_t done = 0; ok() && done < bytes.size();) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            m_ok = n > 0;
            done += m_ok ? std::size_t(n) : 0;
        }
    }
    bool finish()
    {
        if (!ok() || ::fdatasync(m_fd) != 0 || ::close(std::exchange(m_fd, -1)) != 0)
            return false;
        m_done = std::rename(m_part.c_str(), m_path.c_str()) == 0;
        return m_done;
    }

private:
    std::string m_path;
    std::string m_part;
    int m_fd;
    bool m_ok = true;
    bool m_done = false;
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
        if (!channel.Unit.empty())
            title += "," + utf16ToUtf8(channel.Unit);
        line += CsvField(title, lastChannel(channels, i));
    }
    return line += kLineEnd;
}

std::string WriteCsvRow(const ChannelTable& channels, const stc_storage_record& record)
{
    const LocalDateTime when = StampToDateTime(record.Time, record.Date);
    std::string line = CsvField(ShortDateText(when), false) + CsvField(LongTimeText(when), false);
    for (std::size_t i = 0; i < channels.count; ++i) {
        const auto type = static_cast<qel::TValType>(channels.entries[i].ValType);
        std::uint32_t value = record.Values[i];
        line += CsvField(qel::ValueToText(type, value, qel::GetValTypeFormat(type, kValueDecimals)),
                         lastChannel(channels, i));
    }
    return line += kLineEnd;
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
    CsvFile csv(csvPath);
    std::string text = WriteCsvHeader(channels);
    stc_storage_record record;
    while (csv.ok() && reader.next(record)) {
        text += WriteCsvRow(channels, record);
        if (text.size() >= kWriteChunk) {
            csv.write(text);
            text.clear();
        }
    }
    csv.write(text);
    return csv.finish() ? csvPath : std::string();
}

} // namespace monitor::records
