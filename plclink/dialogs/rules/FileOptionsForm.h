// The file-options dialog without its widgets: which transfer areas take part, the rules that tie
// some boxes together in variant 3, and the CSV separator.
#pragma once
#include <array>
#include <string>

namespace plclink {

struct FileArea;

enum FileOptionIndex : std::size_t {
    foProgram,
    foMemRetain,
    foVarRetain,
    foFileFlash,
    foUserFlash,
    foDataFlash,
    foEeprom,
    foPlcParameter,
    kFileOptionCount,
};

struct FileOptionBox {
    bool checked = false;
    bool enabled = true;
    bool visible = true;
};

// The caption of each box and the switch it stands for, in the dialog's order.
const char* FileOptionCaption(std::size_t option);
FileArea& FileOptionArea(std::size_t option);

struct FileOptionsForm {
    std::array<FileOptionBox, kFileOptionCount> boxes;
    std::string separator;
};

// The load steps: boxes the variant or an empty file flash rule out are cleared with their switches
// at once, then every enabled switch ticks its box (which runs that box's click rule).
FileOptionsForm OpenFileOptions();
// The user ticks or unticks a box, and its rule runs.
void ClickFileOption(FileOptionsForm& form, std::size_t option);
// OK: all eight switches from the boxes, and the separator.
void ConfirmFileOptions(const FileOptionsForm& form);

} // namespace plclink
