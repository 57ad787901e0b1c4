// A temporary folder of one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
public:
    // prefix names the folder in /tmp, so a folder left by a crashed test shows whose it was.
    explicit TempDir(std::string_view prefix = "qel_test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }
    // Writes bytes as they are; returns the file's path.
    std::string write(std::string_view name, std::string_view bytes) const;
    // Writes UTF-8 text in Windows-1251, as the system's INI and CSV files are on disk.
    std::string writeWindows1251(std::string_view name, std::string_view utf8) const;

private:
    std::filesystem::path m_path;
};

// Writes UTF-8 text to path in Windows-1251.
void writeWindows1251File(const std::string& path, std::string_view utf8);

} // namespace testsupport
