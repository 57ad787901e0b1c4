// PlcLink's shared state: the settings and flags that the link core, the transfer engine, the diagnosis
// windows and the main window read and write. Declared once here; every user includes this header.
#pragma once
#include <cstdint>
#include <string>

namespace plclink {

// One memory area of the controller (unsigned 32-bit values carried in doubles).
struct MemoryRange {
    double Base = 0;
    double Size = 0;
};

// Step codes of ShowTransferProgress.
enum ProgressStep : std::uint8_t {
    psEraseStart = 1,
    psEraseEnd = 2,
    psLoadStart = 3,
    psAdvance = 4,
    psEnd = 5,
};

// Message-box result codes: the values of AskUser and of gAutoAnswer.
enum MsgBoxResult : int {
    mbNone = 0,
    mbOK = 1,
    mbCancel = 2,
    mbAbort = 3,
    mbRetry = 4,
    mbIgnore = 5,
    mbYes = 6,
    mbNo = 7,
};

// Protocol and link.
extern std::uint8_t gProtocolVariant;   // 1 "Vorplex V2.1", 2 "CoDeSys V2.3 C167", 3 "CoDeSys V2.3 Tricore"
extern std::int16_t gServiceOffset;     // 0, or 30 in variant 3
extern std::uint8_t gCrcWordSize;       // 2, or 4 in variant 3
extern bool gMotorolaByteOrder;
extern std::uint8_t gInterface;         // 0 RS232, 1 USB virtual COM port, 2 CAN
extern bool gInterfaceReady;
extern bool gRs232PortOpen;
extern bool gUsbPortOpen;
extern bool gCanOpen;

// CAN settings.
extern std::int16_t gCanBoard;
extern std::int16_t gCanDriver;
extern std::int16_t gVciVersion;
extern std::int16_t gCanBaudCode;
extern std::int16_t gCanIsaInterrupt;
extern std::int16_t gCanIsaBase;
extern std::int16_t gDownloadId;
extern std::int16_t gCanIdToPlc;
extern std::int16_t gCanIdFromPlc;
extern std::uint16_t gVciRxMask;
extern bool gCanBlockSupport;
extern bool gCanBlockActive;
extern std::string gScanFrom;
extern std::string gScanTo;

// Session.
extern bool gLoginScan;
extern bool gLongOperation;
extern std::int32_t gSdoTransferSize;
extern std::string gPassword;

// Operation state.
extern bool gCancel;
extern bool gBusy;
extern bool gTimer1Elapsed;
extern bool gTimer2Elapsed;
extern bool gActionCommand;
extern int gAutoAnswer;  // an MsgBoxResult; 0 = none

// Modes and the service switches that show menu entries.
extern bool gExtendedController;
extern bool gBootstrapMode;
extern bool gBootstrapAutoMode;
extern bool gDebugMode;
extern bool gServiceMode;
extern bool gShowGotoCommands;
extern bool gShowMemorySettings;
extern bool gShowCommandProcessing;
extern bool gComDumpEnabled;
extern bool gTraceEnabled;
extern bool gBreakpointsEnabled;
extern bool gCodeCoverageEnabled;
extern bool gSerTerminalEnabled;
extern bool gSupportExtendedController;
extern bool gShowH86LineLen;

// File settings and the binary-file options.
extern std::string gCurrentFile;
extern std::string gDialogFileName;
extern std::string gRtsListFile;
extern std::string gCodesysListFile;
extern std::string gBootstrapFile1;
extern std::string gBootstrapFile2;
extern std::string gBootstrapFile3;
extern std::int16_t gH86LineLen;
extern double gFileBlockSize;
extern std::string gCsvSeparator;
extern double gFileFillSize;
extern double gBinStartAddress;
extern double gBinEndAddress;
extern double gBankAddress;
extern bool gBanking;
extern bool gBinAddChecksum;
extern bool gBinApplication;
extern std::string gBinIdentity;

// What the controller and the loaded file told.
extern std::string gLzsIdentity;
extern std::string gUserIdentity;
extern bool gMemoryMapValid;
extern bool gDisableMapReading;
extern std::int16_t gMapSelected;
extern MemoryRange gBootArea;
extern MemoryRange gLzsArea;
extern MemoryRange gUserProgramArea;
extern MemoryRange gUserFlashArea;
extern MemoryRange gRamArea;
extern MemoryRange gDataArea;
extern MemoryRange gMemoryArea;
extern MemoryRange gMemoryRetainArea;
extern MemoryRange gVarRetainArea;
extern MemoryRange gDataFlashArea;
extern MemoryRange gFileFlashArea;
extern MemoryRange gEepromArea;
extern MemoryRange gApplcArea;
extern MemoryRange gPlcParameterArea;
extern double gSystemDataAddress;
extern double gCommSettingsAddress;
extern double gStatisticAddress;
extern double gSystemLogAddress;
extern double gSystemLogSize;
extern bool gFileHasRuntimeSystem;
extern bool gBinFile;
extern bool gCsvFile;
extern bool gPrgFile;

// Puts every variable above back to its start-up value.
void ResetGlobalState();

} // namespace plclink
