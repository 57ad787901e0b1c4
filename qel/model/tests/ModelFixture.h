// Data-model files for tests: a temporary folder, INI text written in Windows-1251 and read back.
#pragma once

#include "platform/codepage/Codepage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace qel::test {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qel_model_XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Lines separated by '\n' in the fixture become CR LF lines in Windows-1251 on disk.
inline void writeIni(const std::string& path, std::string_view utf8Lines)
{
    std::string text;
    for (char c : utf8Lines) {
        if (c == '\n')
            text += "\r\n";
        else
            text += c;
    }
    std::ofstream(path, std::ios::binary) << platform::fromUtf8(text, platform::Codepage::Windows1251);
}

// The file as UTF-8 with '\n' line ends.
inline std::string readIni(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (char c : platform::toUtf8(bytes, platform::Codepage::Windows1251))
        if (c != '\r')
            text += c;
    return text;
}

} // namespace qel::test
