// A disk that fills, as this process sees it, without root or a file system of its own: while a
// FileSizeLimit lives no file of the process grows past its size. A write that crosses it writes
// what fits and the next fails (EFBIG), as on a disk that fills in the middle of a write.
#pragma once

#include <cstdint>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set; nothing is limited then.
    bool ok() const { return m_ok; }

private:
    std::uint64_t m_previousSoft = 0;
    void (*m_previousHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace testsupport
