// Data-model files for tests: INI text written in Windows-1251 with CR LF lines, and read back.
#pragma once

#include "platform/codepage/Codepage.h"
#include "testsupport/TempDir.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace qel::test {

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
    testsupport::writeWindows1251File(path, text);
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
