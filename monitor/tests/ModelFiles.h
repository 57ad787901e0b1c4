// Temporary folders with the monitor's files for the window tests.
#pragma once

#include "platform/codepage/Codepage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace monitor::test {

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/monitor_test_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Writes UTF-8 text as a Windows-1251 file, as the monitor's INI files are on disk.
inline void writeIni(const std::string& path, const std::string& utf8)
{
    std::ofstream(path, std::ios::binary) << platform::fromUtf8(utf8, platform::Codepage::Windows1251);
}

// PARAM_first .. PARAM_last as FLOAT parameters with EXTRA extra on keys service 1, device 1,
// parameter = id; named "Канал <id>" with unit "бар" (empty unit for odd ids when mixedUnits).
inline std::string floatParams(int first, int last, int extra, bool mixedUnits = false)
{
    std::string s;
    for (int id = first; id <= last; ++id) {
        s += "[PARAM_" + std::to_string(id) + "]\r\nNAME=Канал " + std::to_string(id) +
             "\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=" + std::to_string(id) +
             "\r\nVAL_TYPE=FLOAT\r\nVAL_DEC_POINT=2\r\nEXTRA=" + std::to_string(extra) + "\r\n";
        if (!(mixedUnits && id % 2 == 1))
            s += "UNIT_USER=бар\r\n";
    }
    return s;
}

} // namespace monitor::test
