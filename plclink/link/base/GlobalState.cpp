#include "plclink/link/base/GlobalState.h"

namespace plclink {

// Every shared variable with its start-up value, listed once for the definitions and the reset.
#define PLCLINK_GLOBAL_STATE(X) \
    X(std::uint8_t, gProtocolVariant, 2) \
    X(std::int16_t, gServiceOffset, 0) \
    X(std::uint8_t, gCrcWordSize, 2) \
    X(bool, gMotorolaByteOrder, false) \
    X(std::uint8_t, gInterface, 0) \
    X(bool, gInterfaceReady, false) \
    X(bool, gRs232PortOpen, false) \
    X(bool, gUsbPortOpen, false) \
    X(bool, gCanOpen, false) \
    X(std::int16_t, gCanBoard, 7) \
    X(std::int16_t, gCanDriver, 0) \
    X(std::int16_t, gVciVersion, 2) \
    X(std::int16_t, gCanBaudCode, 5) \
    X(std::int16_t, gCanIsaInterrupt, 1) \
    X(std::int16_t, gCanIsaBase, 0) \
    X(std::int16_t, gDownloadId, 0) \
    X(std::int16_t, gCanIdToPlc, 0) \
    X(std::int16_t, gCanIdFromPlc, 0) \
    X(std::uint16_t, gVciRxMask, 0xFFFF) \
    X(bool, gCanBlockSupport, false) \
    X(bool, gCanBlockActive, false) \
    X(std::string, gScanFrom, std::string("0")) \
    X(std::string, gScanTo, std::string("127")) \
    X(bool, gLoginScan, false) \
    X(bool, gLongOperation, false) \
    X(std::int32_t, gSdoTransferSize, 0) \
    X(std::string, gPassword, std::string()) \
    X(bool, gCancel, false) \
    X(bool, gBusy, false) \
    X(bool, gTimer1Elapsed, false) \
    X(bool, gTimer2Elapsed, false) \
    X(bool, gActionCommand, false) \
    X(int, gAutoAnswer, 0) \
    X(bool, gExtendedController, false) \
    X(bool, gBootstrapMode, false) \
    X(bool, gBootstrapAutoMode, false) \
    X(bool, gDebugMode, false) \
    X(bool, gServiceMode, false) \
    X(bool, gShowGotoCommands, false) \
    X(bool, gShowMemorySettings, false) \
    X(bool, gShowCommandProcessing, false) \
    X(bool, gComDumpEnabled, false) \
    X(bool, gTraceEnabled, false) \
    X(bool, gBreakpointsEnabled, false) \
    X(bool, gCodeCoverageEnabled, false) \
    X(bool, gSerTerminalEnabled, false) \
    X(bool, gSupportExtendedController, false) \
    X(bool, gShowH86LineLen, false) \
    X(std::string, gCurrentFile, std::string("NONAME.H86")) \
    X(std::string, gDialogFileName, std::string()) \
    X(std::string, gRtsListFile, std::string()) \
    X(std::string, gCodesysListFile, std::string()) \
    X(std::string, gBootstrapFile1, std::string()) \
    X(std::string, gBootstrapFile2, std::string()) \
    X(std::string, gBootstrapFile3, std::string()) \
    X(std::int16_t, gH86LineLen, 16) \
    X(double, gFileBlockSize, 0) \
    X(std::string, gCsvSeparator, std::string(";")) \
    X(double, gFileFillSize, 0) \
    X(double, gBinStartAddress, 0x50000) \
    X(double, gBinEndAddress, 0x5FFFF) \
    X(double, gBankAddress, 0) \
    X(bool, gBanking, false) \
    X(bool, gBinAddChecksum, false) \
    X(bool, gBinApplication, false) \
    X(std::string, gBinIdentity, std::string()) \
    X(std::string, gLzsIdentity, std::string("NoIdentity")) \
    X(std::string, gUserIdentity, std::string("NoIdentity")) \
    X(bool, gMemoryMapValid, false) \
    X(bool, gDisableMapReading, false) \
    X(std::int16_t, gMapSelected, 0) \
    X(MemoryRange, gBootArea, (MemoryRange{0x0, 0x10000})) \
    X(MemoryRange, gLzsArea, (MemoryRange{0x10000, 0x20000})) \
    X(MemoryRange, gUserProgramArea, (MemoryRange{0x30000, 0})) \
    X(MemoryRange, gUserFlashArea, (MemoryRange{0x70000, 0x8000})) \
    X(MemoryRange, gRamArea, (MemoryRange{0x80000, 0x20000})) \
    X(MemoryRange, gDataArea, (MemoryRange{0x90000, 0xDFE0})) \
    X(MemoryRange, gMemoryArea, (MemoryRange{0x9E000, 0x2000})) \
    X(MemoryRange, gMemoryRetainArea, (MemoryRange{0x9E000, 0x100})) \
    X(MemoryRange, gVarRetainArea, MemoryRange()) \
    X(MemoryRange, gDataFlashArea, (MemoryRange{0x7C000, 0x4000})) \
    X(MemoryRange, gFileFlashArea, (MemoryRange{0x50000, 0})) \
    X(MemoryRange, gEepromArea, (MemoryRange{0xF0000000, 0x2000})) \
    X(MemoryRange, gApplcArea, MemoryRange()) \
    X(MemoryRange, gPlcParameterArea, (MemoryRange{0xD8018000, 0x1000})) \
    X(double, gSystemDataAddress, 0) \
    X(double, gCommSettingsAddress, 0) \
    X(double, gStatisticAddress, 0) \
    X(double, gSystemLogAddress, 0) \
    X(double, gSystemLogSize, 0) \
    X(bool, gFileHasRuntimeSystem, false) \
    X(bool, gBinFile, false) \
    X(bool, gCsvFile, false) \
    X(bool, gPrgFile, false)

#define PLCLINK_DEFINE_GLOBAL(type, name, value) type name = value;
PLCLINK_GLOBAL_STATE(PLCLINK_DEFINE_GLOBAL)
#undef PLCLINK_DEFINE_GLOBAL

void ResetGlobalState()
{
#define PLCLINK_RESET_GLOBAL(type, name, value) name = value;
    PLCLINK_GLOBAL_STATE(PLCLINK_RESET_GLOBAL)
#undef PLCLINK_RESET_GLOBAL
}

} // namespace plclink
