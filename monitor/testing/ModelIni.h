// Model INI text for the monitor's tests; write it with testsupport's Windows-1251 writers.
#pragma once

#include <string>

namespace monitor::test {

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

// PARAM_id as a UINT32 word (a command or control word) on key service 1, device 1, parameter = id.
inline std::string wordParam(int id)
{
    const std::string n = std::to_string(id);
    return "[PARAM_" + n + "]\r\nNAME=Слово " + n + "\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=" + n +
           "\r\nVAL_TYPE=UINT32\r\n";
}

// The command word 60 and the control word 72 among FLOAT parameters before and between them.
inline std::string commandAndControlWords()
{
    return floatParams(1, 59, 0) + wordParam(60) + floatParams(61, 71, 0) + wordParam(72);
}

} // namespace monitor::test
