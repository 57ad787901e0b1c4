// The INI reader and writer: any file reads without a fault, and writing every key back with the
// value it holds changes no answer, neither of the object nor of a fresh read, and a second such
// rewrite leaves the file byte for byte as the first left it.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "platform/ini/IniFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using platform::IniFile;

namespace {

using Answers = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

Answers answersOf(const IniFile& ini)
{
    Answers answers;
    for (const std::string& section : ini.readSections()) {
        answers.emplace_back(section, ini.readSectionValues(section));
        for (const auto& [key, value] : answers.back().second) {
            fuzz::expect(ini.valueExists(section, key), "a listed key exists");
            fuzz::expect(ini.readString(section, key, "") == value, "a listed key reads as listed");
            ini.readInteger(section, key, 0);
            ini.readFloat(section, key, 0);
        }
    }
    return answers;
}

// A write turns a carriage return inside a key or value into a blank, so the file's structure
// stays; those keys are not written back.
void writeEveryKeyBack(IniFile& ini)
{
    IniFile::Batch batch(ini);
    for (const auto& [section, values] : answersOf(ini))
        for (const auto& [key, value] : values)
            if ((key + value).find('\r') == std::string::npos)
                ini.writeString(section, key, value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::scratchFile("fuzz.ini", std::string(reinterpret_cast<const char*>(data), size));
    std::string written;
    {
        IniFile ini(path);
        const Answers before = answersOf(ini);
        writeEveryKeyBack(ini);
        fuzz::expect(answersOf(ini) == before, "writing the keys back changes no answer");
        fuzz::expect(answersOf(IniFile(path)) == before, "a file written back reads as before");
        written = fuzz::fileBytes(path);
    }
    {
        IniFile again(path);
        writeEveryKeyBack(again);
    }
    fuzz::expect(fuzz::fileBytes(path) == written, "a file written back is written the same again");
    return 0;
}
