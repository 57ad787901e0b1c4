// The monitor's settings: any operator settings file and program INI file give link settings in
// range and a data-model path; a second start reads the same and leaves the settings file as the
// first start left it; the recording settings written with the values read read back the same.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/ScratchFiles.h"
#include "monitor/core/records/StorageSettings.h"
#include "monitor/core/settings/MonitorPaths.h"
#include "monitor/core/settings/MonitorSettings.h"

#include <cstdint>
#include <string>

// Splits one fuzz input into two scratch files and runs the monitor's settings readers over them
// in the order of a start. The model path found first is the reference: it is resolved again at
// once, and once more after the recording settings are written. The steps share state only through
// the two files, so their order matters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const monitor::MonitorFiles files{fuzz::scratchFile("JomMonitor.ini", input.takeText()),
                                      fuzz::scratchFile("JomMonitor.cfg", input.restText())};
    // Read before the first resolve, which may itself change the settings file; asked later, the
    // answer could describe the result instead of the input.
    const bool hadIniSection = platform::IniFile(files.settingsFile).sectionExists("INI");

    const std::string model = monitor::resolveModelFile(files);
    fuzz::expect(hadIniSection || model == files.programIni, "without [INI] the program's INI is the model");
    // Taken after the first start, not before it, so that start may rewrite the file and only a
    // further change fails.
    const std::string settingsAfterFirst = fuzz::fileBytes(files.settingsFile);
    fuzz::expect(monitor::resolveModelFile(files) == model, "a second start finds the same model");
    fuzz::expect(fuzz::fileBytes(files.settingsFile) == settingsAfterFirst, "a second start leaves the settings");

    const monitor::LinkSettings link = monitor::readLinkSettings(platform::IniFile(files.programIni));
    fuzz::expect(link.port >= 1 && link.queryPort >= 1, "ports are in 1..65535");
    fuzz::expect(link.requestMs >= 1 && link.refreshMs >= 1, "timer periods are at least 1 ms");

    const monitor::MonitorPaths paths = monitor::MonitorPaths::fromProgramIni(platform::IniFile(files.programIni));
    fuzz::expect(!paths.baseDir().empty(), "the base folder is never empty");
    // The results are dropped; these calls only have to finish without a fault.
    paths.blackBoxFile(7);
    paths.startWlanBatch();

    const monitor::records::StorageSettingsFiles storage{files.settingsFile, files.programIni};
    const std::string opFile = monitor::records::ReadOpFileName(storage);
    const std::int32_t channels = monitor::records::ReadChannelsNum(storage);
    monitor::records::ReadTotalRecords(storage);
    // An INI write turns a carriage return into a blank, so a name such as "a\rb" would read back
    // as "a b".
    if (opFile.find('\r') == std::string::npos) {
        monitor::records::WriteOpFileName(storage, opFile);
        fuzz::expect(monitor::records::ReadOpFileName(storage) == opFile, "an operation file name reads back");
    }
    monitor::records::WriteChannelsNum(storage, channels);
    fuzz::expect(monitor::records::ReadChannelsNum(storage) == channels, "a channel count reads back");
    // The recording settings use the same two files as the model lookup, so this check has to
    // follow both writes.
    fuzz::expect(monitor::resolveModelFile(files) == model, "the recording settings leave the model path");
    return 0;
}
