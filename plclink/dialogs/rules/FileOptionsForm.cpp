/*
 * Decides which file areas take part in a transfer, using a form of eight boxes backed by the
 * Enabled switches of the global FileArea objects. OpenFileOptions applies the variant's limits
 * and then ticks boxes from the switches, ClickFileOption toggles one box and runs its rule, and
 * ConfirmFileOptions copies the boxes back. Ruling a box out clears its switch immediately,
 * without waiting for the confirmation.
 */
#include "plclink/dialogs/rules/FileOptionsForm.h"

#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

namespace {

// Clears a box and its switch, and takes the box from the user.
void ruleOut(FileOptionsForm& form, std::size_t option)
{
    // Box and switch are cleared together: OpenFileOptions ticks boxes from the switches
    // afterwards, so a switch left on would tick the box again.
    form.boxes[option].enabled = false;
    form.boxes[option].checked = false;
    FileOptionArea(option).Enabled = false;
}

// Variant 3: a ticked box rules out its partner; unticked it gives the partner back, unticked.
void tie(FileOptionsForm& form, bool ticked, std::size_t partner)
{
    if (ticked)
        ruleOut(form, partner);
    else
        form.boxes[partner].enabled = true;
}

void hide(FileOptionsForm& form, std::size_t option)
{
    ruleOut(form, option);
    form.boxes[option].visible = false;
}

void applyRule(FileOptionsForm& form, std::size_t option)
{
    if (StartLink().variant != pvTricore)
        return;
    switch (option) {
    case foProgram:
    // Either box leads to the same rule, driven by the program box alone: var retains never rule
    // out the program.
    case foVarRetain: tie(form, form.boxes[foProgram].checked, foVarRetain); break;
    // These two exclude each other in both directions, so whichever is ticked disables the other.
    case foDataFlash: tie(form, form.boxes[foDataFlash].checked, foFileFlash); break;
    case foFileFlash: tie(form, form.boxes[foFileFlash].checked, foDataFlash); break;
    default: break;
    }
}

} // namespace

const char* FileOptionCaption(std::size_t option)
{
    static const char* const captions[kFileOptionCount] = {"Runtime System / Application Program",
                                                           "Memory Retains",
                                                           "Var Retains",
                                                           "File Flash",
                                                           "User Flash",
                                                           "Data Flash",
                                                           "EEPROM/FRAM Data",
                                                           "PLC Parameter Data"};
    return captions[option];
}

FileArea& FileOptionArea(std::size_t option)
{
    // Must keep the order of FileOptionIndex, as the captions do, since the index is used
    // unchecked.
    static FileArea* const areas[kFileOptionCount] = {&gDlFile,        &gMemRetainFile,   &gVarRetainFile,
                                                      &gFileFlashFile, &gUserFlashFile,   &gDataFlashFile,
                                                      &gEepromFile,    &gPlcParameterFile};
    return *areas[option];
}

FileOptionsForm OpenFileOptions()
{
    FileOptionsForm form;
    if (gFileFlashArea.Size == 0)
        ruleOut(form, foFileFlash);
    switch (StartLink().variant) {
    case pvVorplex:
        ruleOut(form, foVarRetain);
        hide(form, foPlcParameter);
        break;
    case pvC167:
        ruleOut(form, foMemRetain);
        hide(form, foPlcParameter);
        break;
    case pvTricore: form.boxes[foPlcParameter].visible = gShowPlcParameterOption; break;
    default: break;
    }
    // The order settles conflicts in variant 3. With file flash (3) and data flash (5) both
    // switched on, file flash is ticked first and clears the data flash switch, so the loop skips
    // index 5. In the same way the program wins over var retains.
    for (std::size_t option = 0; option < kFileOptionCount; ++option) {
        if (!FileOptionArea(option).Enabled)
            continue;
        form.boxes[option].checked = true;
        applyRule(form, option);
    }
    form.separator = gCsvSeparator;
    return form;
}

void ClickFileOption(FileOptionsForm& form, std::size_t option)
{
    form.boxes[option].checked = !form.boxes[option].checked;
    applyRule(form, option);
}

void ConfirmFileOptions(const FileOptionsForm& form)
{
    for (std::size_t option = 0; option < kFileOptionCount; ++option)
        FileOptionArea(option).Enabled = form.boxes[option].checked;
    gCsvSeparator = form.separator;
}

} // namespace plclink
