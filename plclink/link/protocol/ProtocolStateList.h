// The protocol layer's shared state (the session, the loaded file's transfer areas and settings, what
// the controller told, the modes and service switches that the protocol menus and services follow),
// one line a variable: type, name, start-up value. ProtocolState.h turns the list into the layer's
// struct and the names that refer to its fields, defining PLCLINK_STATE before each include; so this
// file has no include guard.

// Session.
PLCLINK_STATE(std::string, gPassword, std::string())
PLCLINK_STATE(LoginBaudList, gLoginBaudList, LoginBaudList())

// The loaded file's areas as the readers leave them (the loading hands them on as a LoadedFile), and
// the file services' block size.
PLCLINK_STATE(FileAreaSet, gFileAreas, StartFileAreas()) // the nine areas of the loaded file
PLCLINK_STATE(std::int32_t, gFileBlockSize, 0)

// What the controller told.
PLCLINK_STATE(std::string, gLzsIdentity, std::string(kNoIdentity))
PLCLINK_STATE(std::string, gUserIdentity, std::string(kNoIdentity))
PLCLINK_STATE(bool, gMemoryMapValid, false)
PLCLINK_STATE(bool, gDisableMapReading, false)
PLCLINK_STATE(std::int16_t, gMapSelected, 0)
PLCLINK_STATE(MemoryRange, gBootArea, (MemoryRange{0x0, 0x10000}))
PLCLINK_STATE(MemoryRange, gLzsArea, (MemoryRange{0x10000, 0x20000}))
PLCLINK_STATE(MemoryRange, gUserProgramArea, (MemoryRange{0x30000, 0}))
PLCLINK_STATE(MemoryRange, gUserFlashArea, (MemoryRange{0x70000, 0x8000}))
PLCLINK_STATE(MemoryRange, gRamArea, (MemoryRange{0x80000, 0x20000}))
PLCLINK_STATE(MemoryRange, gDataArea, (MemoryRange{0x90000, 0xDFE0}))
PLCLINK_STATE(MemoryRange, gMemoryArea, (MemoryRange{0x9E000, 0x2000}))
PLCLINK_STATE(MemoryRange, gMemoryRetainArea, (MemoryRange{0x9E000, 0x100}))
PLCLINK_STATE(MemoryRange, gVarRetainArea, MemoryRange())
PLCLINK_STATE(MemoryRange, gDataFlashArea, (MemoryRange{0x7C000, 0x4000}))
PLCLINK_STATE(MemoryRange, gFileFlashArea, (MemoryRange{0x50000, 0}))
PLCLINK_STATE(MemoryRange, gEepromArea, (MemoryRange{0xF0000000, 0x2000}))
PLCLINK_STATE(MemoryRange, gApplcArea, MemoryRange())
PLCLINK_STATE(MemoryRange, gPlcParameterArea, (MemoryRange{0xD8018000, 0x1000}))
PLCLINK_STATE(Address, gSystemDataAddress, 0)
PLCLINK_STATE(Address, gCommSettingsAddress, 0)
PLCLINK_STATE(Address, gStatisticAddress, 0)
PLCLINK_STATE(Address, gSystemLogAddress, 0)
PLCLINK_STATE(std::uint32_t, gSystemLogSize, 0)

// Modes and the service switches that show the protocol menus' entries.
PLCLINK_STATE(bool, gBootstrapMode, false)
PLCLINK_STATE(bool, gBootstrapAutoMode, false)
PLCLINK_STATE(bool, gDebugMode, false)
PLCLINK_STATE(bool, gServiceMode, false)
PLCLINK_STATE(bool, gShowGotoCommands, false)
PLCLINK_STATE(bool, gShowMemorySettings, false)
PLCLINK_STATE(bool, gShowCommandProcessing, false)
PLCLINK_STATE(bool, gComDumpEnabled, false)
PLCLINK_STATE(bool, gTraceEnabled, false)
PLCLINK_STATE(bool, gBreakpointsEnabled, false)
PLCLINK_STATE(bool, gCodeCoverageEnabled, false)
PLCLINK_STATE(bool, gSerTerminalEnabled, false)
PLCLINK_STATE(bool, gSupportExtendedController, false)
PLCLINK_STATE(bool, gShowH86LineLen, false)

// The settings that the Safety and Options menus show: "With CRC" (the loading, the transfers and the
// verify check CRCs; "No CRC" shows the opposite) and "Tool Tips".
PLCLINK_STATE(bool, gWithCrc, true)
PLCLINK_STATE(bool, gShowToolTips, true)
