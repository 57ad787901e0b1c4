#include "monitor/core/records/format/DataFile.h"

#include "platform/files/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace monitor::records {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

class Fd {
public:
    Fd(const std::string& path, int flags) : m_fd(::open(path.c_str(), flags | O_CLOEXEC, 0644))
    {
        if (m_fd < 0)
            m_openError = lastError();
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    bool ok() const { return m_fd >= 0; }
    const std::error_code& openError() const { return m_openError; }
    int descriptor() const { return m_fd; }

    // False when fewer bytes could be read; error tells a system error, and stays empty for a file
    // that is too short.
    bool readAt(void* data, std::size_t size, off_t at, std::error_code& error) const
    {
        const ssize_t n = ::pread(m_fd, data, size, at);
        if (n < 0)
            error = lastError();
        return n == static_cast<ssize_t>(size);
    }
    bool readAt(void* data, std::size_t size, off_t at) const
    {
        std::error_code ignored;
        return readAt(data, size, at, ignored);
    }
    std::error_code writeAt(const void* data, std::size_t size, off_t at) const
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            const ssize_t n = ::pwrite(m_fd, bytes, size, at);
            if (n < 0)
                return lastError();
            if (n == 0)
                return std::make_error_code(std::errc::io_error);
            bytes += n, size -= std::size_t(n), at += n;
        }
        return {};
    }
    // Takes the disk's room for the bytes at `at` without making the file longer, so that a full
    // disk refuses the write before any of it lands. A file system that cannot do that is left to
    // the write.
    std::error_code reserve(off_t at, std::size_t size) const
    {
        if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, at, off_t(size)) == 0 || errno == EOPNOTSUPP || errno == ENOSYS)
            return {};
        return lastError();
    }
    std::error_code sync() const { return ::fdatasync(m_fd) == 0 ? std::error_code() : lastError(); }
    std::optional<off_t> size(std::error_code& error) const
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            error = lastError();
            return std::nullopt;
        }
        return st.st_size;
    }
    std::optional<off_t> size() const
    {
        std::error_code ignored;
        return size(ignored);
    }

private:
    int m_fd;
    std::error_code m_openError;
};

class RecordingFileCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "recording file"; }
    std::string message(int) const override { return "не файл записи"; }
};

// The header of a recording file; empty, with the reason in error, when it cannot be read or is of
// another kind.
std::optional<stc_storage_header> readHeader(const Fd& file, std::error_code& error)
{
    HeaderBytes bytes;
    if (!file.readAt(bytes.data(), bytes.size(), 0, error)) {
        if (!error)
            error = RecordingFileError();
        return std::nullopt;
    }
    const stc_storage_header header = DecodeHeader(bytes);
    if (header.Magic != kStorageMagic) {
        error = RecordingFileError();
        return std::nullopt;
    }
    return header;
}

std::optional<stc_storage_header> readHeader(const Fd& file)
{
    std::error_code ignored;
    return readHeader(file, ignored);
}

} // namespace

std::error_code RecordingFileError()
{
    static const RecordingFileCategory category;
    return {1, category};
}

bool CreateDataFile(const std::string& path, const ChannelTable& table)
{
    std::error_code ignored;
    return CreateDataFile(path, table, ignored);
}

bool CreateDataFile(const std::string& path, const ChannelTable& table, std::error_code& error)
{
    stc_storage_header header;
    header.ChannelCount = table.count;
    const HeaderBytes headerBytes = EncodeHeader(header);
    const std::string bytes = std::string(headerBytes.begin(), headerBytes.end()) + EncodeChannelTable(table);
    // On a disk that fills, a half-made file would only take the room that is left: none stays.
    return platform::ReplaceFileWhole(path, bytes, error, 0644);
}

std::optional<std::uint32_t> AppendRecord(const std::string& path, const stc_storage_record& record)
{
    std::error_code ignored;
    return AppendRecord(path, record, ignored);
}

std::optional<std::uint32_t> AppendRecord(const std::string& path, const stc_storage_record& record,
                                          std::error_code& error)
{
    error.clear();
    Fd file(path, O_RDWR);
    if (!file.ok()) {
        error = file.openError();
        return std::nullopt;
    }
    std::optional<stc_storage_header> header = readHeader(file, error);
    if (!header)
        return std::nullopt;
    const std::optional<off_t> size = file.size(error);
    if (!size)
        return std::nullopt;
    // Never write into a file of another kind.
    if (*size < off_t(kRecordsOffset)) {
        error = RecordingFileError();
        return std::nullopt;
    }
    // A count beyond the records present (a damaged header) appends at the end instead of
    // leaving a hole.
    const auto counted = off_t(DataFileSize(header->RecordCount));
    const off_t at = counted <= *size ? counted : *size;
    const RecordBytes bytes = EncodeRecord(record);
    error = file.reserve(at, bytes.size());
    if (!error)
        error = file.writeAt(bytes.data(), bytes.size(), at);
    if (!error)
        error = file.sync();
    if (!error) {
        header->RecordCount = std::uint32_t((at - off_t(kRecordsOffset)) / off_t(kRecordSize)) + 1;
        const HeaderBytes headerBytes = EncodeHeader(*header);
        error = file.writeAt(headerBytes.data(), headerBytes.size(), 0);
        if (!error)
            error = file.sync();
    }
    if (error) {
        // The file ends with its last whole record again: a part written before the disk filled,
        // or a record its header could not count, must not stay.
        if (file.size().value_or(at) > at && ::ftruncate(file.descriptor(), at) == 0)
            (void)file.sync();
        return std::nullopt;
    }
    return header->RecordCount;
}

bool CutTornTail(const std::string& path)
{
    Fd file(path, O_RDWR);
    if (!file.ok())
        return false;
    const std::optional<stc_storage_header> header = readHeader(file);
    const std::optional<off_t> size = file.size();
    if (!header || !size)
        return false;
    const auto counted = off_t(DataFileSize(header->RecordCount));
    if (*size <= counted)
        return false;
    RecordBytes last;
    if (header->RecordCount > 0 &&
        (!file.readAt(last.data(), last.size(), counted - off_t(kRecordSize)) || !HasRecordMarkers(last)))
        return false;
    return ::ftruncate(file.descriptor(), counted) == 0 && !file.sync();
}

bool IsValidDataFile(const std::string& path)
{
    Fd file(path, O_RDONLY);
    if (!file.ok())
        return false;
    const std::optional<stc_storage_header> header = readHeader(file);
    if (!header)
        return false;
    if (header->ChannelCount == 0 || header->RecordCount == 0)
        return true;
    const std::optional<off_t> size = file.size();
    if (!size)
        return false;
    // Bytes after the counted records are a write that a kill or a power loss cut short, which no
    // reader takes: the file is judged by its last counted record, or its last bytes when shorter.
    const off_t end = std::min(*size, off_t(DataFileSize(header->RecordCount)));
    RecordBytes last;
    return end >= off_t(kRecordSize) && file.readAt(last.data(), last.size(), end - off_t(kRecordSize)) &&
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
