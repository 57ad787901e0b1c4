/*
 * Shows and edits the base and size of the controller's memory areas as hex text. MemoryFrames
 * ties each row to a global MemoryRange, so applying the form changes the live areas directly.
 * Opening and reading both refill the boxes through ShowMemorySettings, and reading may first
 * update the areas from the controller.
 */
#include "plclink/dialogs/rules/MemorySettingsForm.h"

#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryServices.h"

namespace plclink {

// Rows must follow MemoryFrameIndex, because boxes and disabled are indexed by the same numbers.
// The pointers refer to globals, so the table can be built once and still shows current values.
const std::array<MemoryFrame, kMemoryFrameCount>& MemoryFrames()
{
    static const std::array<MemoryFrame, kMemoryFrameCount> frames{{
        {"Bootloader", &gBootArea, true, true},
        {"Runtime System", &gLzsArea, true, true},
        {"User Program", &gUserProgramArea, true, false},
        {"File Flash", &gFileFlashArea, true, true},
        {"User Flash", &gUserFlashArea, true, true},
        {"Data Flash", &gDataFlashArea, true, true},
        {"RAM", &gRamArea, true, true},
        {"Application Data", &gDataArea, true, true},
        {"Memory", &gMemoryArea, true, true},
        {"Memory Retain Data", &gMemoryRetainArea, true, true},
        {"Var Retain Data", &gVarRetainArea, true, true},
        {"EEPROM / FRAM Data", &gEepromArea, false, true},
    }};
    return frames;
}

MemorySettingsForm OpenMemorySettings()
{
    MemorySettingsForm form;
    // Both flags must be set before ShowMemorySettings, which skips disabled frames and so leaves
    // their boxes empty.
    form.disabled[mfFileFlash] = gFileFlashArea.Size == 0;
    form.disabled[mfVarRetain] = StartLink().variant == pvVorplex;
    ShowMemorySettings(form);
    return form;
}

void ShowMemorySettings(MemorySettingsForm& form)
{
    const auto& frames = MemoryFrames();
    for (std::size_t i = 0; i < kMemoryFrameCount; ++i) {
        if (form.disabled[i])
            continue;
        const MemoryFrame& frame = frames[i];
        // Overwrites whatever was typed, so edits that were not applied are lost on a refill.
        form.boxes[i].base = frame.baseShown ? DWordToHex(frame.area->Base) : "";
        form.boxes[i].size = frame.sizeShown ? DWordToHex(frame.area->Size) : "";
    }
    form.disableReading = gDisableMapReading;
}

void ApplyMemorySettings(const MemorySettingsForm& form)
{
    const auto& frames = MemoryFrames();
    for (std::size_t i = 0; i < kMemoryFrameCount; ++i) {
        const MemoryFrame& frame = frames[i];
        MemoryBoxes boxes = form.boxes[i];
        if (frame.baseShown)
            frame.area->Base = HexToDWord(boxes.base);
        if (frame.sizeShown)
            frame.area->Size = HexToDWord(boxes.size);
    }
    InstalledFeedback().showInfo(MemorySettingsChangedText());
}

bool ReadMemorySettings(MemorySettingsForm& form)
{
    LinkContext link = StartLink();
    if (gBusy)
        return false;
    // With map reading disabled the controller is not asked, but the boxes are still refilled from
    // the areas and the result is true.
    if (!gDisableMapReading) {
        // Limited to this block, so the hold ends before the boxes are refilled.
        const BusyHold busy(link.feedback);
        ReadMemoryMap(link);
    }
    ShowMemorySettings(form);
    return true;
}

std::string MemorySettingsChangedText()
{
    return "Settings changed.\r\n\r\nNote:\r\nWhen connected with the PLC, these values may be overwritten\r\n"
           "by reading the memory map of the PLC.\r\n\r\n=> Disable reading the PLC.";
}

} // namespace plclink
