// The shared state, one line a variable: type, name, start-up value. GlobalState.h turns the list
// into declarations, GlobalState.cpp into definitions and the reset, each defining PLCLINK_STATE
// before it includes the list; so this file has no include guard.

// Protocol and link.
PLCLINK_STATE(std::uint8_t, gProtocolVariant, 2)  // 1 "Vorplex V2.1", 2 "CoDeSys V2.3 C167", 3 "CoDeSys V2.3 Tricore"
PLCLINK_STATE(std::int16_t, gServiceOffset, 0)  // 0, or 30 in variant 3
PLCLINK_STATE(std::uint8_t, gCrcWordSize, 2)  // 2, or 4 in variant 3
PLCLINK_STATE(bool, gMotorolaByteOrder, false)
PLCLINK_STATE(std::uint8_t, gInterface, 0)  // 0 RS232, 1 USB virtual COM port, 2 CAN
PLCLINK_STATE(bool, gInterfaceReady, false)
PLCLINK_STATE(bool, gRs232PortOpen, false)
PLCLINK_STATE(bool, gUsbPortOpen, false)
PLCLINK_STATE(bool, gCanOpen, false)

// CAN settings.
PLCLINK_STATE(std::int16_t, gCanBoard, 7)
PLCLINK_STATE(std::int16_t, gCanDriver, 0)
PLCLINK_STATE(std::int16_t, gVciVersion, 2)
PLCLINK_STATE(std::int16_t, gCanBaudCode, 5)
PLCLINK_STATE(std::int16_t, gCanIsaInterrupt, 1)
PLCLINK_STATE(std::int16_t, gCanIsaBase, 0)
PLCLINK_STATE(std::int16_t, gDownloadId, 0)
PLCLINK_STATE(std::int16_t, gCanIdToPlc, 0)
PLCLINK_STATE(std::int16_t, gCanIdFromPlc, 0)
PLCLINK_STATE(std::uint16_t, gVciRxMask, 0xFFFF)
PLCLINK_STATE(bool, gCanBlockSupport, false)
PLCLINK_STATE(bool, gCanBlockActive, false)
PLCLINK_STATE(std::string, gScanFrom, std::string("0"))
PLCLINK_STATE(std::string, gScanTo, std::string("127"))

// Session.
PLCLINK_STATE(bool, gLoginScan, false)
PLCLINK_STATE(bool, gLongOperation, false)
PLCLINK_STATE(std::int32_t, gSdoTransferSize, 0)
PLCLINK_STATE(std::string, gPassword, std::string())

// Operation state.
PLCLINK_STATE(bool, gCancel, false)
PLCLINK_STATE(bool, gBusy, false)
PLCLINK_STATE(bool, gTimer1Elapsed, false)
PLCLINK_STATE(bool, gTimer2Elapsed, false)
PLCLINK_STATE(bool, gActionCommand, false)
PLCLINK_STATE(int, gAutoAnswer, 0)  // an MsgBoxResult; 0 = none

// Modes and the service switches that show menu entries.
PLCLINK_STATE(bool, gExtendedController, false)
PLCLINK_STATE(bool, gBootstrapMode, false)
PLCLINK_STATE(bool, gBootstrapAutoMode, false)
PLCLINK_STATE(bool, gDebugMode, false)
PLCLINK_STATE(bool, gServiceMode, false)
PLCLINK_STATE(bool, gShowGotoCommands, false)
PLCLINK_STATE(bool, gShowMemorySettings, false)
PLCLINK_STATE(bool, gShowCommandProcessing, false)
PLCLINK_STATE(bool, gShowPlcParameterOption, false)  // the file options offer the PLC parameter area (variant 3)
PLCLINK_STATE(bool, gComDumpEnabled, false)
PLCLINK_STATE(bool, gTraceEnabled, false)
PLCLINK_STATE(bool, gBreakpointsEnabled, false)
PLCLINK_STATE(bool, gCodeCoverageEnabled, false)
PLCLINK_STATE(bool, gSerTerminalEnabled, false)
PLCLINK_STATE(bool, gSupportExtendedController, false)
PLCLINK_STATE(bool, gShowH86LineLen, false)

// File settings and the binary-file options.
PLCLINK_STATE(std::string, gCurrentFile, std::string("NONAME.H86"))
PLCLINK_STATE(std::string, gDialogFileName, std::string())
PLCLINK_STATE(std::string, gRtsListFile, std::string())
PLCLINK_STATE(std::string, gCodesysListFile, std::string())
PLCLINK_STATE(std::string, gBootstrapFile1, std::string())
PLCLINK_STATE(std::string, gBootstrapFile2, std::string())
PLCLINK_STATE(std::string, gBootstrapFile3, std::string())
PLCLINK_STATE(std::int16_t, gH86LineLen, 16)
PLCLINK_STATE(double, gFileBlockSize, 0)
PLCLINK_STATE(std::string, gCsvSeparator, std::string(";"))
PLCLINK_STATE(double, gFileFillSize, 0)
PLCLINK_STATE(double, gBinStartAddress, 0x50000)
PLCLINK_STATE(double, gBinEndAddress, 0x5FFFF)
PLCLINK_STATE(double, gBankAddress, 0)
PLCLINK_STATE(bool, gBanking, false)
PLCLINK_STATE(bool, gBinAddChecksum, false)
PLCLINK_STATE(bool, gBinApplication, false)
PLCLINK_STATE(std::string, gBinIdentity, std::string())

// What the controller and the loaded file told.
PLCLINK_STATE(std::string, gLzsIdentity, std::string("NoIdentity"))
PLCLINK_STATE(std::string, gUserIdentity, std::string("NoIdentity"))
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
PLCLINK_STATE(double, gSystemDataAddress, 0)
PLCLINK_STATE(double, gCommSettingsAddress, 0)
PLCLINK_STATE(double, gStatisticAddress, 0)
PLCLINK_STATE(double, gSystemLogAddress, 0)
PLCLINK_STATE(double, gSystemLogSize, 0)
PLCLINK_STATE(bool, gFileHasRuntimeSystem, false)
PLCLINK_STATE(FileAreaSet, gFileAreas, StartFileAreas())  // the nine areas of the loaded file
PLCLINK_STATE(bool, gBinFile, false)
PLCLINK_STATE(bool, gCsvFile, false)
PLCLINK_STATE(bool, gPrgFile, false)
