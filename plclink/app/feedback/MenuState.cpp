/*
 * Copies global settings onto the main window's menu marks, menu visibilities and tool tips.
 * ShowState picks the part to redraw from the kind of change reported, and the protocol menus have
 * a helper of their own because their entries depend on the variant as well as on the service
 * switches. Nothing is cached here: each call reads the globals afresh, so a setting must be
 * assigned before its change is reported.
 */
#include "plclink/app/feedback/MenuState.h"

#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

namespace {

struct ToolTip {
    const char* control;
    const char* text;
};

constexpr ToolTip kToolTips[] = {
    {controls::Download, "From PC to PLC"},
    {controls::Upload, "From PLC to PC"},
    {controls::Verify, "Compare file with PLC memory"},
    {controls::Run, "Start the application program"},
    {controls::Stop, "Stop the application program"},
    {controls::SetTestpoints, "The code will be patched for coverage checking"},
    {controls::ShowTestPoints, "The patched and NOT executed code will be showed"},
    {controls::RefreshButton, "Updates the results of the coverage checking"},
};

// One menu entry's visibility in variants 1, 2 and 3.
struct VisibilityRow {
    // entry is the menu control's name; the variant chooses which one of the three flags is used.
    const char* entry;
    bool v1, v2, v3;
};

void showProtocolMenus(WindowControls& menu)
{
    const ProtocolVariant variant = gProtocolVariant;
    // Variants outside this range leave the protocol marks and the visibilities as they were. The
    // check also protects the row lookup below, whose last branch takes any variant other than the
    // first two as the third.
    if (variant >= pvVorplex && variant <= pvTricore) {
        menu.setMenuChecked(controls::mnuProtSystem3m, false);
        menu.setMenuChecked(controls::mnuProtSystem3s, false);
        menu.setMenuVisible(controls::mnuProtSystem3, true);
        menu.setMenuChecked(controls::mnuProtSystem1, variant == pvVorplex);
        menu.setMenuChecked(controls::mnuProtSystem2, variant == pvC167);
        menu.setMenuChecked(controls::mnuProtSystem3, variant == pvTricore);

        const bool gotos = gShowGotoCommands;
        // Coverage needs the CRC setting too. The CRC cases of ShowState write marks only, so
        // after a change of gWithCrc this entry follows only when the protocol menus are redrawn.
        const bool codeCoverage = gCodeCoverageEnabled && gWithCrc;
        // Built on each call because the cells hold the switches' present values. With
        // gShowGotoCommands off, for example, mnuBar10 stays visible in variant 1 and is hidden in
        // variants 2 and 3.
        const VisibilityRow rows[] = {
            {controls::mnubar4, false, false, gSupportExtendedController},
            {controls::mnuProtSystem3m, false, false, gSupportExtendedController},
            {controls::mnuProtSystem3s, false, false, gSupportExtendedController},
            {controls::mnuBar10, true, gotos, gotos},
            {controls::mnuGotoBootloader, false, gotos, gotos},
            {controls::mnuGotoRuntimeSystem, false, gotos, gotos},
            {controls::mnuGotoBootstrapLoader, true, false, false},
            {controls::mnuShowCommands, gShowCommandProcessing, gShowCommandProcessing, gShowCommandProcessing},
            {controls::mnuTargetId, false, gServiceMode, gServiceMode},
            {controls::mnuSystemData, false, false, gServiceMode},
            {controls::mnuSystemStatistic, false, gDebugMode, true},
            {controls::mnuSerTerminal, gSerTerminalEnabled, gSerTerminalEnabled, gSerTerminalEnabled},
            {controls::mnuComDump, gComDumpEnabled, gComDumpEnabled, gComDumpEnabled},
            {controls::mnuTrace, false, gTraceEnabled, false},
            {controls::mnuBreakpoint, false, gBreakpointsEnabled, false},
            {controls::mnuCodeCoverage, false, false, codeCoverage},
            {controls::mnuFileSystem, false, true, true},
            {controls::mnuBar1, false, true, true},
            {controls::mnuLgToTxt, false, gServiceMode, gServiceMode},
            {controls::mnuMemorySettings, gShowMemorySettings, gShowMemorySettings, gShowMemorySettings},
            {controls::mnuH86LineLen, gShowH86LineLen, gShowH86LineLen, gShowH86LineLen},
        };
        for (const VisibilityRow& row : rows)
            menu.setMenuVisible(row.entry, variant == pvVorplex ? row.v1 : variant == pvC167 ? row.v2 : row.v3);
    }
    // Outside the range check, so the bootstrap marks are right for any variant.
    menu.setMenuChecked(controls::mnuBootstrap, gBootstrapMode);
    menu.setMenuChecked(controls::mnuBootstrapAuto, gBootstrapAutoMode);
}

} // namespace

void ShowState(WindowControls& window, ShownState shown)
{
    switch (shown) {
    case ShownState::Interface:
        window.setMenuChecked(controls::mnuRS232, gInterface == ifRs232);
        window.setMenuChecked(controls::mnuUSB, gInterface == ifUsb);
        window.setMenuChecked(controls::mnuCAN, gInterface == ifCan);
        break;
    case ShownState::ProtocolMenus: showProtocolMenus(window); break;
    case ShownState::ToolTips:
        // With tips off, an empty text is still written to each control; skipping the write would
        // leave the old tip in place.
        for (const ToolTip& tip : kToolTips)
            window.setToolTip(tip.control, gShowToolTips ? tip.text : "");
        break;
    // Leaves mnuNoCRC untouched, whereas CrcChoice writes both entries as opposites.
    case ShownState::WithCrcMark: window.setMenuChecked(controls::mnuWithCRC, gWithCrc); break;
    case ShownState::CrcChoice:
        window.setMenuChecked(controls::mnuWithCRC, gWithCrc);
        window.setMenuChecked(controls::mnuNoCRC, !gWithCrc);
        break;
    case ShownState::ShowCommandsMark:
        // The mark has its own global: gShowCommandProcessing decides whether this entry is
        // visible, gShowCommandProcessingChecked whether it is checked.
        window.setMenuChecked(controls::mnuShowCommands, gShowCommandProcessingChecked);
        break;
    case ShownState::AskBeforeDownloadMark:
        window.setMenuChecked(controls::mnuAskBeforeDownload, gAskBeforeDownload);
        break;
    case ShownState::WelcomeGoodByeMark: window.setMenuChecked(controls::mnuWelcomeGoodBye, gWelcomeGoodBye); break;
    case ShownState::ToolTipsMark: window.setMenuChecked(controls::mnuToolTips, gShowToolTips); break;
    // Checked at a length of exactly 32; any other length, such as 16, clears the mark.
    case ShownState::H86LineLengthMark: window.setMenuChecked(controls::mnuH86LineLen, gH86LineLen == 32); break;
    }
}

} // namespace plclink
