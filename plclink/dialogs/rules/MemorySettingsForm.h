// The memory-settings dialog without its widgets: the base and size boxes of twelve memory areas,
// which of them are disabled, and what Apply Changes and Read Settings do.
#pragma once
#include <array>
#include <string>

namespace plclink {

struct MemoryRange;

// One frame of the dialog: the area it edits and which of its boxes the dialog reads back.
struct MemoryFrame {
    const char* caption;
    MemoryRange* area;
    bool baseShown; // false: the base box stays empty and is not read
    bool sizeShown; // false: the size box stays empty and is not read
};

enum MemoryFrameIndex : std::size_t {
    mfBoot,
    mfRuntime,
    mfUserProgram,
    mfFileFlash,
    mfUserFlash,
    mfDataFlash,
    mfRam,
    mfData,
    mfMemory,
    mfMemoryRetain,
    mfVarRetain,
    mfEeprom,
    kMemoryFrameCount,
};

// The frames in the dialog's order.
const std::array<MemoryFrame, kMemoryFrameCount>& MemoryFrames();

struct MemoryBoxes {
    std::string base;
    std::string size;
};

struct MemorySettingsForm {
    std::array<MemoryBoxes, kMemoryFrameCount> boxes;
    // File flash while its size is 0, var retain in variant 1: decided when the dialog opens.
    std::array<bool, kMemoryFrameCount> disabled{};
    bool disableReading = false;
};

// The form that opening the dialog shows.
MemorySettingsForm OpenMemorySettings();
// Refills the boxes of the enabled frames from the areas (the disabled ones stay as they are).
void ShowMemorySettings(MemorySettingsForm& form);
// Every box that is read back into its area (a disabled frame's empty box as 0), then the note.
void ApplyMemorySettings(const MemorySettingsForm& form);
// "Read Settings": the controller's memory map unless its reading is disabled, then the boxes anew.
// Ignored while an operation runs; false then.
bool ReadMemorySettings(MemorySettingsForm& form);

// The information that Apply Changes shows.
std::string MemorySettingsChangedText();

} // namespace plclink
