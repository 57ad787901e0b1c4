/*
 * Makes a uniquely named folder on construction and deletes it with its contents on destruction.
 * In between, tests put files into it by name. Text for Windows-1251 files is converted from UTF-8
 * before it is written.
 */
#include "testsupport/TempDir.h"

#include "platform/codepage/Codepage.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir(std::string_view prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so the pattern must be writable and holds the real
    // name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failed removal instead of throwing; an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const
{
    std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDir::writeWindows1251(std::string_view name, std::string_view utf8) const
{
    return write(name, platform::fromUtf8(utf8, platform::Codepage::Windows1251));
}

void writeWindows1251File(const std::string& path, std::string_view utf8)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << platform::fromUtf8(utf8, platform::Codepage::Windows1251);
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace testsupport
