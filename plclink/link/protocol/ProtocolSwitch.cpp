#include "plclink/link/protocol/ProtocolSwitch.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <array>

namespace plclink {

namespace {

constexpr std::array<std::int32_t, 9> kCanRates = {10, 20, 50, 100, 125, 250, 500, 800, 1000};
constexpr std::array<std::int32_t, 6> kSerialRates = {9600, 19200, 28800, 38400, 57600, 115200};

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
    const char* entry;
    bool v1, v2, v3;
};

void switchVariant(LinkContext& link, ProtocolVariant variant, bool change)
{
    if (change) {
        CloseInterface(link);
        link.variant = variant;
        ComputeCanIds(link.variant, gDownloadId, gCanIdToPlc, gCanIdFromPlc);
    }
    UpdateProtocolMenus(link.variant);
    if (link.variant == pvTricore) {
        gCrcWordSize = 4;
        gServiceOffset = 30;
    } else if (link.variant == pvVorplex || link.variant == pvC167) {
        gCrcWordSize = 2;
        gServiceOffset = 0;
    }
}

} // namespace

void SetProtocolVariant(LinkContext& link, ProtocolVariant variant)
{
    switchVariant(link, variant, variant != link.variant);
}

void SetProtocolVariant(LinkContext& link, std::int16_t& variant)
{
    const bool change = variant != link.variant;
    if (variant < pvVorplex || variant > pvTricore)
        variant = pvC167;
    switchVariant(link, static_cast<ProtocolVariant>(variant), change);
}

void ComputeCanIds(ProtocolVariant variant, std::int16_t& node, std::int16_t& idToPlc, std::int16_t& idFromPlc)
{
    switch (variant) {
    case pvVorplex:
        if (gScanFrom == "1")
            gScanFrom = "0";
        idToPlc = static_cast<std::int16_t>(node >= 1 && node <= 30 ? 222 + node : 254);
        idFromPlc = 255;
        break;
    case pvC167:
    case pvTricore:
        if (node == 0)
            node = 32;
        idToPlc = static_cast<std::int16_t>(0x600 + node);
        idFromPlc = static_cast<std::int16_t>(0x580 + node);
        break;
    default: break;
    }
}

std::uint8_t CanBaudToCode(std::int32_t kbits)
{
    for (std::size_t i = 0; i < kCanRates.size(); ++i)
        if (kCanRates[i] == kbits)
            return static_cast<std::uint8_t>(i + 1);
    return 0;
}

std::string CanCodeToBaud(int code)
{
    if (code < 1 || code > static_cast<int>(kCanRates.size()))
        return {};
    return std::to_string(kCanRates[static_cast<std::size_t>(code - 1)]);
}

std::uint8_t SerialBaudToCode(std::int32_t baud)
{
    for (std::size_t i = 0; i < kSerialRates.size(); ++i)
        if (kSerialRates[i] == baud)
            return static_cast<std::uint8_t>(i);
    return 0;
}

void UpdateProtocolMenus(ProtocolVariant variant)
{
    WindowControls* window = MainControls();
    if (!window)
        return;
    WindowControls& menu = *window;
    if (variant >= pvVorplex && variant <= pvTricore) {
        menu.setMenuChecked(controls::mnuProtSystem3m, false);
        menu.setMenuChecked(controls::mnuProtSystem3s, false);
        menu.setMenuVisible(controls::mnuProtSystem3, true);
        menu.setMenuChecked(controls::mnuProtSystem1, variant == pvVorplex);
        menu.setMenuChecked(controls::mnuProtSystem2, variant == pvC167);
        menu.setMenuChecked(controls::mnuProtSystem3, variant == pvTricore);

        const bool gotos = gShowGotoCommands;
        const bool codeCoverage = gCodeCoverageEnabled && gWithCrc;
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
    menu.setMenuChecked(controls::mnuBootstrap, gBootstrapMode);
    menu.setMenuChecked(controls::mnuBootstrapAuto, gBootstrapAutoMode);
}

void UpdateToolTips()
{
    WindowControls* window = MainControls();
    if (!window)
        return;
    for (const ToolTip& tip : kToolTips)
        window->setToolTip(tip.control, gShowToolTips ? tip.text : "");
}

} // namespace plclink
