// Loading a data model: any file loads without a fault; a second load reads the same model and
// leaves the file as the first load left it (the first load may write the default zones); writing
// a parameter's keys back with the values loaded reads back the same model again.
#include "fuzz/qel/ModelText.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "qel/model/Qelmanager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
constexpr int kWrittenParams = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::scratchFile("model.ini", std::string(reinterpret_cast<const char*>(data), size));
    qel::TQelManager manager;
    manager.SetIniFile(path);
    const std::string first = fuzz::modelText(manager);
    const std::string fileAfterFirst = fuzz::fileBytes(path);
    manager.SetIniFile(path);
    fuzz::expect(fuzz::modelText(manager) == first, "a second load reads the same model");
    fuzz::expect(fuzz::fileBytes(path) == fileAfterFirst, "a second load leaves the file as it is");

    // Each writer rewrites the whole file: the first few parameters stand for all.
    int written = 0;
    for (const auto& [id, param] : manager.Objects()) {
        if (++written > kWrittenParams)
            break;
        if (param->Name.find('\r') == std::string::npos && param->UnitUser.find('\r') == std::string::npos) {
            // A write turns a carriage return inside a text into a blank, so the file's structure stays.
            manager.SaveToIni(id, "NAME", std::string_view(param->Name));
            manager.SaveToIni(id, "UNIT_USER", std::string_view(param->UnitUser));
        }
        manager.SaveToIni(id, "VAL_MIN", param->Min);
        manager.SaveToIni(id, "VAL_MAX", param->Max);
        manager.SaveToIni(id, "EXTRA", static_cast<std::int32_t>(param->Extra));
        manager.ReadZone(id);
    }
    for (const auto& [id, param] : manager.Objects()) {
        param->SetRaw(static_cast<std::uint32_t>(id) * 0x9E3779B9u);
        qel::ScaledValueText(*param);
    }
    std::vector<std::string> list;
    manager.GetExtraParamList(&list, qel::epSummary);
    for (const auto& [name, units] : manager.UnitSections())
        manager.GetUnitSectionList(&list, name);
    manager.SetIniFile(path);
    fuzz::expect(fuzz::modelText(manager) == first, "keys written back with their values read the same model");
    return 0;
}
