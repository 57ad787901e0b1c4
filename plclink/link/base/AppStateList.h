// The application's shared state (its modes and the service switches that show menu entries),
// one line a variable: type, name, start-up value. AppState.h turns the list into the layer's
// struct and the names that refer to its fields, defining PLCLINK_STATE before each include; so this
// file has no include guard.

// Modes and the service switches that show menu entries.
PLCLINK_STATE(bool, gExtendedController, false)
PLCLINK_STATE(bool, gBootstrapMode, false)
PLCLINK_STATE(bool, gBootstrapAutoMode, false)
PLCLINK_STATE(bool, gDebugMode, false)
PLCLINK_STATE(bool, gServiceMode, false)
PLCLINK_STATE(bool, gShowGotoCommands, false)
PLCLINK_STATE(bool, gShowMemorySettings, false)
PLCLINK_STATE(bool, gShowCommandProcessing, false)
PLCLINK_STATE(bool, gShowPlcParameterOption, false) // the file options offer the PLC parameter area (variant 3)
PLCLINK_STATE(bool, gComDumpEnabled, false)
PLCLINK_STATE(bool, gTraceEnabled, false)
PLCLINK_STATE(bool, gBreakpointsEnabled, false)
PLCLINK_STATE(bool, gCodeCoverageEnabled, false)
PLCLINK_STATE(bool, gSerTerminalEnabled, false)
PLCLINK_STATE(bool, gSupportExtendedController, false)
PLCLINK_STATE(bool, gShowH86LineLen, false)

// The main window's own state.
PLCLINK_STATE(bool, gWindowVisible, true) // cleared by /NOVISIBLE: no window before a command run, no good-bye
PLCLINK_STATE(bool, gClosePending, false) // the window was closed while an operation ran
PLCLINK_STATE(bool, gWriteConfig, true)   // DOWNLOAD.CFG is written when the window closes
PLCLINK_STATE(std::int32_t, gExitCode, 0)
PLCLINK_STATE(bool, gStorePassword, false)
PLCLINK_STATE(std::string, gLanguage, std::string("GERMAN")) // kept from the configuration file; nothing reads it
