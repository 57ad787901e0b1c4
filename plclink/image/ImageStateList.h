// The image layer's shared state (file settings, the binary-file options, the kind of the loaded file,
// the bootstrap loader and the flash sectors it erases), one line a variable: type, name, start-up
// value. ImageState.h turns the list into the layer's struct and the names that refer to its fields,
// defining PLCLINK_STATE before each include; so this file has no include guard.

// File settings and the binary-file options.
PLCLINK_STATE(std::string, gCurrentFile, std::string(kUnchosenFile))
PLCLINK_STATE(std::string, gDialogFileName, std::string())
PLCLINK_STATE(std::string, gRtsListFile, std::string())
PLCLINK_STATE(std::string, gCodesysListFile, std::string())
PLCLINK_STATE(std::string, gBootstrapFile1, std::string())
PLCLINK_STATE(std::string, gBootstrapFile2, std::string())
PLCLINK_STATE(std::string, gBootstrapFile3, std::string())
PLCLINK_STATE(std::int16_t, gH86LineLen, 16)
PLCLINK_STATE(std::string, gCsvSeparator, std::string(";"))
PLCLINK_STATE(std::uint32_t, gFileFillSize, 0)
PLCLINK_STATE(Address, gBinStartAddress, 0x50000)
PLCLINK_STATE(Address, gBinEndAddress, 0x5FFFF)
PLCLINK_STATE(Address, gBankAddress, 0)
PLCLINK_STATE(bool, gBanking, false)
PLCLINK_STATE(bool, gBinAddChecksum, false)
PLCLINK_STATE(bool, gBinApplication, false)
PLCLINK_STATE(std::string, gBinIdentity, std::string())

// The kind of the loaded file.
PLCLINK_STATE(bool, gBinFile, false)
PLCLINK_STATE(bool, gCsvFile, false)
PLCLINK_STATE(bool, gPrgFile, false)

// The bootstrap loader.
PLCLINK_STATE(bool, gExtendedController, false) // the loader selects the extended controller
PLCLINK_STATE(bool, gSlowByteSend,
              false) // set by the first loader line answered wrongly or not at all, kept to the end
PLCLINK_STATE(std::string, gControllerSelectFile, std::string("CTRLSEL.TXT"))
PLCLINK_STATE(bool, gBootstrapCmdActive, false)
PLCLINK_STATE(std::string, gBootstrapCmdWord, std::string())
// The base of the last extended address record seen while marking sectors; each file starts at 0.
PLCLINK_STATE(Address, gH86BaseAddress, 0)
// The last erase command of the sector phase was one for the second table.
PLCLINK_STATE(bool, gLastEraseExtended, false)
// The sectors the current file needs, marked while its records are read.
PLCLINK_STATE(SectorMarks, gSectorMarks, SectorMarks())
