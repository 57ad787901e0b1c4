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

} // namespace monitor::test
