// The names of the main window's menus, menu entries and of the buttons whose tool tips the link core
// sets: the window's menu table and every caller use these, so a mistyped name does not compile.
#pragma once
#include <algorithm>
#include <array>
#include <string_view>

namespace plclink::controls {

// The menus of the menu bar.
inline constexpr char mnuFile[] = "mnuFile";
// The menus of the bar are not listed in kMenuEntries, so IsMenuEntry("mnuProtocol") is false
// although the name is declared here.
inline constexpr char mnuProtocol[] = "mnuProtocol";
inline constexpr char mnuSafety[] = "mnuSafety";
inline constexpr char mnuOptions[] = "mnuOptions";
inline constexpr char mnuSpecials[] = "mnuSpecials";
inline constexpr char mnuCommands[] = "mnuCommands";
inline constexpr char mnuBootCommands[] = "mnuBootCommands";
inline constexpr char mnuInterface[] = "mnuInterface";
inline constexpr char mnuHelp[] = "mnuHelp";

// The menu entries, separators included.
inline constexpr char mnuLoadCfg[] = "mnuLoadCfg";
inline constexpr char mnuSaveCfg[] = "mnuSaveCfg";
inline constexpr char mnuBar1[] = "mnuBar1";
// The separators are spelled unevenly, mnuBar1 but mnubar2, and lookups compare exact characters:
// "mnuBar2" is not an entry. Use the constant rather than typing the text.
inline constexpr char mnubar2[] = "mnubar2";
inline constexpr char mnuTestChecksum[] = "mnuTestChecksum";
inline constexpr char mnuAddChecksum[] = "mnuAddChecksum";
inline constexpr char mnuBinHexToH86[] = "mnuBinHexToH86";
inline constexpr char mnuFileSystem[] = "mnuFileSystem";
inline constexpr char mnuLgToTxt[] = "mnuLgToTxt";
inline constexpr char mnubar3[] = "mnubar3";
inline constexpr char mnuExit[] = "mnuExit";
inline constexpr char mnuRS232[] = "mnuRS232";
inline constexpr char mnuUSB[] = "mnuUSB";
inline constexpr char mnuCAN[] = "mnuCAN";
inline constexpr char mnuProtSystem1[] = "mnuProtSystem1";
inline constexpr char mnuProtSystem2[] = "mnuProtSystem2";
inline constexpr char mnuProtSystem3[] = "mnuProtSystem3";
inline constexpr char mnubar4[] = "mnubar4";
inline constexpr char mnuProtSystem3m[] = "mnuProtSystem3m";
inline constexpr char mnuProtSystem3s[] = "mnuProtSystem3s";
inline constexpr char mnubar5[] = "mnubar5";
inline constexpr char mnuBootstrap[] = "mnuBootstrap";
inline constexpr char mnuBootstrapAuto[] = "mnuBootstrapAuto";
inline constexpr char mnuWithCRC[] = "mnuWithCRC";
inline constexpr char mnuNoCRC[] = "mnuNoCRC";
inline constexpr char mnuFileOptions[] = "mnuFileOptions";
inline constexpr char mnuH86LineLen[] = "mnuH86LineLen";
inline constexpr char mnuPassword[] = "mnuPassword";
inline constexpr char mnuMemorySettings[] = "mnuMemorySettings";
inline constexpr char mnuShowCommands[] = "mnuShowCommands";
inline constexpr char mnuAskBeforeDownload[] = "mnuAskBeforeDownload";
inline constexpr char mnuToolTips[] = "mnuToolTips";
inline constexpr char mnuWelcomeGoodBye[] = "mnuWelcomeGoodBye";
inline constexpr char mnuPLCInfo[] = "mnuPLCInfo";
inline constexpr char mnuTargetId[] = "mnuTargetId";
inline constexpr char mnuSystemData[] = "mnuSystemData";
inline constexpr char mnuSystemStatistic[] = "mnuSystemStatistic";
inline constexpr char mnuSerTerminal[] = "mnuSerTerminal";
inline constexpr char mnuComDump[] = "mnuComDump";
inline constexpr char mnuTrace[] = "mnuTrace";
inline constexpr char mnuBreakpoint[] = "mnuBreakpoint";
inline constexpr char mnuCodeCoverage[] = "mnuCodeCoverage";
// The separators' numbers leave gaps (5, then 10, then 20), so code can't reach them by counting
// up.
inline constexpr char mnuBar10[] = "mnuBar10";
inline constexpr char mnuGotoBootloader[] = "mnuGotoBootloader";
inline constexpr char mnuGotoBootstrapLoader[] = "mnuGotoBootstrapLoader";
inline constexpr char mnuGotoRuntimeSystem[] = "mnuGotoRuntimeSystem";
inline constexpr char mnuBootClr[] = "mnuBootClr";
inline constexpr char mnuBootStp[] = "mnuBootStp";
inline constexpr char mnuBootRun[] = "mnuBootRun";
inline constexpr char mnuBar20[] = "mnuBar20";
inline constexpr char mnuResetWarm[] = "mnuResetWarm";
inline constexpr char mnuResetCold[] = "mnuResetCold";
inline constexpr char mnuResetHard[] = "mnuResetHard";
inline constexpr char mnuDump[] = "mnuDump";
inline constexpr char mnuHelpAbout[] = "mnuHelpAbout";

// What IsMenuEntry searches. std::to_array takes the length from the list, so a new entry needs no
// count changed, but a constant declared above and left out here still compiles and is then not
// found as an entry. The order differs in places from the declarations, for instance mnuFileSystem
// comes before mnubar2; the search does not depend on it. The views point at the constants' static
// storage and stay valid for the whole run.
inline constexpr auto kMenuEntries = std::to_array<std::string_view>({
    mnuLoadCfg,
    mnuSaveCfg,
    mnuBar1,
    mnuFileSystem,
    mnubar2,
    mnuTestChecksum,
    mnuAddChecksum,
    mnuBinHexToH86,
    mnuLgToTxt,
    mnubar3,
    mnuExit,
    mnuRS232,
    mnuUSB,
    mnuCAN,
    mnuProtSystem1,
    mnuProtSystem2,
    mnuProtSystem3,
    mnubar4,
    mnuProtSystem3m,
    mnuProtSystem3s,
    mnubar5,
    mnuBootstrap,
    mnuBootstrapAuto,
    mnuWithCRC,
    mnuNoCRC,
    mnuFileOptions,
    mnuH86LineLen,
    mnuMemorySettings,
    mnuPassword,
    mnuShowCommands,
    mnuAskBeforeDownload,
    mnuToolTips,
    mnuWelcomeGoodBye,
    mnuPLCInfo,
    mnuTargetId,
    mnuSystemData,
    mnuSystemStatistic,
    mnuSerTerminal,
    mnuComDump,
    mnuTrace,
    mnuBreakpoint,
    mnuCodeCoverage,
    mnuBar10,
    mnuGotoBootloader,
    mnuGotoBootstrapLoader,
    mnuGotoRuntimeSystem,
    mnuBootClr,
    mnuBootStp,
    mnuBootRun,
    mnuBar20,
    mnuResetWarm,
    mnuResetCold,
    mnuResetHard,
    mnuDump,
    mnuHelpAbout,
});

// The main window's buttons.
inline constexpr char Download[] = "Download";
inline constexpr char Upload[] = "Upload";
inline constexpr char Verify[] = "Verify";
inline constexpr char Run[] = "Run";
inline constexpr char Stop[] = "Stop";
inline constexpr char Identity[] = "Identity";
// The control's name, which stays the same while the button's caption changes between "Cancel" and
// "Exit".
inline constexpr char Cancel[] = "Cancel";
// The list-file window's coverage buttons.
inline constexpr char SetTestpoints[] = "SetTestpoints";
// Capital P here, small p in SetTestpoints: the two names differ in case and must be kept as they
// are.
inline constexpr char ShowTestPoints[] = "ShowTestPoints";
inline constexpr char RefreshButton[] = "RefreshButton";

// The buttons switched on and off together. Cancel is left out because it is enabled through a
// call of its own. The length is written out: a seventh name without a new count does not compile,
// while a name removed without one leaves an empty view at the end, and IsButton("") would then be
// true.
inline constexpr std::array<std::string_view, 6> kCommandButtons = {Download, Upload, Verify, Run, Stop, Identity};
// Kept apart from the command buttons since they belong to the list-file window; the fixed length
// 3 has to follow the list in the same way.
inline constexpr std::array<std::string_view, 3> kCoverageButtons = {SetTestpoints, ShowTestPoints, RefreshButton};

// Compares the text, not the address, so a name built at run time is found too. The match is whole
// and case-sensitive: "mnuExit" gives true, "mnuexit" and "" give false. The search runs through
// the list from the start, which is cheap for a list this short.
inline bool IsMenuEntry(std::string_view name) { return std::ranges::find(kMenuEntries, name) != kMenuEntries.end(); }

// A button that takes a tool tip: the command buttons, Cancel and the coverage buttons.
inline bool IsButton(std::string_view name)
{
    // Cancel stands in neither array, so it is compared by itself first. "RefreshButton" fails
    // that test and the six command names before the coverage list matches it; "mnuExit" fails all
    // three and gives false.
    return name == Cancel || std::ranges::find(kCommandButtons, name) != kCommandButtons.end() ||
           std::ranges::find(kCoverageButtons, name) != kCoverageButtons.end();
}

} // namespace plclink::controls
