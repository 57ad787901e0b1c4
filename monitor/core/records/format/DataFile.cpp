#include "monitor/core/records/format/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace monitor::records {

namespace {

class Fd {
public:
    Fd(const std::string& path, int flags) : m_fd(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    bool ok() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

    bool readAt(void* data, std::size_t size, off_t at) const
    {
        return ::pread(m_fd, data, size, at) == static_cast<ssize_t>(size);
    }
    bool writeAt(const void* data, std::size_t size, off_t at) const
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            const ssize_t n = ::pwrite(m_fd, bytes, size, at);
            if (n <= 0)
                return false;
            bytes += n, size -= std::size_t(n), at += n;
        }
        return true;
    }
    bool sync() const { return ::fdatasync(m_fd) == 0; }
    std::optional<off_t> size() const
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return std::nullopt;
        return st.st_size;
    }

private:
    int m_fd;
};

std::optional<stc_storage_header> readHeader(const Fd& file)
{
    HeaderBytes bytes;
    if (!file.readAt(bytes.data(), bytes.size(), 0))
        return std::nullopt;
    return DecodeHeader(bytes);
}

} // namespace

bool CreateDataFile(const std::string& path, const ChannelTable& table)
{
    const std::string part = path + ".part";
    {
        Fd file(part, O_WRONLY | O_CREAT | O_TRUNC);
        stc_storage_header header;
        header.ChannelCount = table.count;
        const HeaderBytes headerBytes = EncodeHeader(header);
        const std::string tableBytes = EncodeChannelTable(table);
        if (!file.ok() || !file.writeAt(headerBytes.data(), headerBytes.size(), 0) ||
            !file.writeAt(tableBytes.data(), tableBytes.size(), kHeaderSize) || !file.sync())
            return false;
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}

std::optional<std::uint32_t> AppendRecord(const std::string& path, const stc_storage_record& record)
{
    Fd file(path, O_RDWR);
    if (!file.ok())
        return std::nullopt;
    std::optional<stc_storage_header> header = readHeader(file);
    const std::optional<off_t> size = file.size();
    // Never write into a file of another kind.
    if (!header || header->Magic != kStorageMagic || !size || *size < off_t(kRecordsOffset))
        return std::nullopt;
    // A count beyond the records present (a damaged header) appends at the end instead of
    // leaving a hole.
    const auto counted = off_t(DataFileSize(header->RecordCount));
    const off_t at = counted <= *size ? counted : *size;
    const RecordBytes bytes = EncodeRecord(record);
    if (!file.writeAt(bytes.data(), bytes.size(), at) || !file.sync())
        return std::nullopt;
    header->RecordCount = std::uint32_t((at - off_t(kRecordsOffset)) / off_t(kRecordSize)) + 1;
    const HeaderBytes headerBytes = EncodeHeader(*header);
    if (!file.writeAt(headerBytes.data(), headerBytes.size(), 0) || !file.sync())
        return std::nullopt;
    return header->RecordCount;
}

bool CutTornTail(const std::string& path)
{
    Fd file(path, O_RDWR);
    if (!file.ok())
        return false;
    const std::optional<stc_storage_header> header = readHeader(file);
    const std::optional<off_t> size = file.size();
    if (!header || header->Magic != kStorageMagic || !size)
        return false;
    const auto counted = off_t(DataFileSize(header->RecordCount));
    if (*size <= counted)
        return false;
    RecordBytes last;
    if (header->RecordCount > 0 &&
        (!file.readAt(last.data(), last.size(), counted - off_t(kRecordSize)) || !HasRecordMarkers(last)))
        return false;
    return ::ftruncate(file.descriptor(), counted) == 0 && file.sync();
}

bool IsValidDataFile(const std::string& path)
{
    Fd file(path, O_RDONLY);
    if (!file.ok())
        return false;
    const std::optional<stc_storage_header> header = readHeader(file);
    if (!header || header->Magic != kStorageMagic)
        return false;
    if (header->ChannelCount == 0 || header->RecordCount == 0)
        return true;
    const std::optional<off_t> size = file.size();
    RecordBytes last;
    return size && *size >= off_t(kRecordSize) && file.readAt(last.data(), last.size(), *size - off_t(kRecordSize)) &&
           HasRecordMarkers(last);
}

std::optional<DataFileHead> ReadDataFileHead(const std::string& path) { return DataFileReader(path).head(); }

DataFileReader::DataFileReader(const std::string& path) : m_file(std::fopen(path.c_str(), "rbe"))
{
    if (!m_file)
        return;
    // Records are read one by one; a large buffer reads the file in few system calls.
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
    HeaderBytes headerBytes;
    std::vector<std::uint8_t> tableBytes(kChannelTableSize);
    if (std::fread(headerBytes.data(), 1, headerBytes.size(), m_file) != headerBytes.size() ||
        std::fread(tableBytes.data(), 1, tableBytes.size(), m_file) != tableBytes.size())
        return;
    const stc_storage_header header = DecodeHeader(headerBytes);
    if (header.Magic != kStorageMagic)
        return;
    m_head = DataFileHead{
        header, DecodeChannelTable(std::span<const std::uint8_t, kChannelTableSize>(tableBytes), header.ChannelCount)};
    m_left = header.RecordCount;
}

DataFileReader::~DataFileReader()
{
    if (m_file)
        std::fclose(m_file);
}

bool DataFileReader::next(stc_storage_record& record)
{
    if (!m_head || m_left == 0)
        return false;
    RecordBytes bytes;
    if (std::fread(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        m_left = 0;
        return false;
    }
    --m_left;
    record = DecodeRecord(bytes);
    return true;
}

} // namespace monitor::records
