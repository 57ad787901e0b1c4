// What the recording file tests share: a data model loaded from a real INI file and reading
// files back.
#pragma once

#include "monitor/core/records/format/DataFile.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace monitor::records::test {

// One PARAM_<id> section of a data-model file, recorded unless told otherwise.
struct ParamEntry {
    int id;
    std::string name;
    std::string type = "FLOAT";
    std::string unit;
    bool recorded = true;
};

// The model reads PARAM_1, PARAM_2, ... up to the first missing one, so the numbers between the
// given ones are filled with parameters that are not recorded.
inline std::string modelIniText(const std::vector<ParamEntry>& params)
{
    int last = 0;
    for (const ParamEntry& p : params)
        last = std::max(last, p.id);
    std::string text;
    for (int id = 1; id <= last; ++id) {
        const auto it = std::find_if(params.begin(), params.end(), [&](const ParamEntry& p) { return p.id == id; });
        const ParamEntry p = it != params.end() ? *it : ParamEntry{id, "Резерв", "UINT8", "", false};
        text += "[PARAM_" + std::to_string(id) + "]\r\nNAME=" + p.name + "\r\nVAL_TYPE=" + p.type +
                "\r\nVAL_DEC_POINT=2\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=" + std::to_string(id) +
                "\r\nEXTRA=" + std::to_string(p.recorded ? std::uint32_t(qel::epRecorded) : 0u) + "\r\n";
        if (!p.unit.empty())
            text += "UNIT_DEFAULT=" + p.unit + "\r\n";
    }
    return text;
}

// ids first..last named "Канал <id>" with the unit "бар".
inline std::vector<ParamEntry> numberedParams(int first, int last)
{
    std::vector<ParamEntry> params;
    for (int id = first; id <= last; ++id)
        params.push_back({id, "Канал " + std::to_string(id), "FLOAT", "бар"});
    return params;
}

// The model and its recorded parameters in the order the main form lists them.
class RecordsModel {
public:
    RecordsModel(const testsupport::TempDir& dir, const std::vector<ParamEntry>& params,
                 const std::string& fileName = "model.ini")
    {
        model.SetIniFile(dir.writeWindows1251(fileName, modelIniText(params)));
        for (const auto& [id, param] : model.Objects())
            if (param->Extra & qel::epRecorded)
                recorded.push_back(param.get());
    }
    qel::TQelParam& param(int id) { return *model.GetObj(std::uint32_t(id)); }

    qel::TQelManager model;
    std::vector<qel::TQelParam*> recorded;
};

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<stc_storage_record> readRecords(const std::string& path)
{
    std::vector<stc_storage_record> records;
    DataFileReader reader(path);
    stc_storage_record record;
    while (reader.next(record))
        records.push_back(record);
    return records;
}

inline std::uint32_t recordCount(const std::string& path)
{
    const auto head = ReadDataFileHead(path);
    return head ? head->header.RecordCount : 0;
}

} // namespace monitor::records::test
