/*
 * Checks what the setting words do to the program's state, by carrying out commands and then
 * reading the globals, the window's menus and the serial ports. carryOut runs the commands of a
 * case in order under one run state, so a case can show how a later word acts on an earlier one.
 * The globals outlive a case, so the loops that carry commands out call SetStartUpDefaults first.
 * How a command is matched to its word is tested apart, with nothing carried out.
 */
#include "plclink/app/commands/CommandWords.h"
#include "plclink/app/commands/ConfigFile.h"

#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/diag/controller/ServiceCode.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/testing/TestLink.h"

#include <functional>

namespace {

using namespace plclink;
namespace controls = plclink::controls;

class SettingWordsTest : public plclink::test::CommandTest {
protected:
    // Carries the commands out as one run does (one run state), all of them.
    bool carryOut(const std::vector<std::string>& commands)
    {
        plclink::CommandRunState run;
        bool all = true;
        // The call stands before "&& all", so a command that fails does not keep the later ones
        // from being carried out; the result is false all the same.
        for (const std::string& command : commands)
            all = CarryOutCommand(command, run, operations) && all;
        return all;
    }

    // The areas come in index order, whatever the order of the words that enabled them, so the
    // expected lists must be written in index order too.
    std::vector<FileAreaIndex> enabledAreas() const
    {
        std::vector<FileAreaIndex> enabled;
        for (std::size_t i = 0; i < kFileAreaCount; ++i)
            if (gFileAreas[i].Enabled)
                enabled.push_back(static_cast<FileAreaIndex>(i));
        return enabled;
    }
};

// An empty word stands for no match. Where one word begins another, the longer must win:
// /BASEDATAFLASH=H1 begins with /BASEDATA as well. /CAN may be followed by digits or "=", so
// /CAN12 matches and /CANABC does not, while /F takes even /FOO. The comma belongs to /WRITEBYTE,
// so /WRITEBYTE1 matches nothing. Letter case does not count, but the leading slash is required.
TEST_F(SettingWordsTest, ACommandIsMatchedToTheFirstWordItBeginsWith)
{
    struct Case {
        const char* command;
        const char* word;
    };
    // The first entry has to name Case: the element type of the list is deduced from it, as bare
    // braces give the compiler no type.
    for (const Case& c : {
             Case{"/PROTBOOTSTRAPAUTO", "/PROTBOOTSTRAPAUTO"},
             {"/PROTBOOTSTRAP", "/PROTBOOTSTRAP"},
             {"/BASEDATAFLASH=H1", "/BASEDATAFLASH"},
             {"/BASEDATA=H1", "/BASEDATA"},
             {"/BASEMEMORYRETAIN1", "/BASEMEMORYRETAIN"},
             {"/BASEMEMORY1", "/BASEMEMORY"},
             {"/FRTSLST=A", "/FRTSLST"},
             {"/FCODESYSLST=A", "/FCODESYSLST"},
             {"/FCFG=A", "/FCFG"},
             {"/F=A", "/F"},
             {"/FOO", "/F"},
             {"/FUNCTIONBLOCK=FB()", "/FUNCTIONBLOCK"},
             {"/DOWNLOADFILE", "/DOWNLOADFILE"},
             {"/DOWNLOAD", "/DOWNLOAD"},
             {"/UPLOADFILE", "/UPLOADFILE"},
             {"/UPLOAD", "/UPLOAD"},
             {"/ADDCHECKSUMANYFILE", "/ADDCHECKSUMANYFILE"},
             {"/ADDCHECKSUM", "/ADDCHECKSUM"},
             {"/CAN", "/CAN"},
             {"/CAN=5", "/CAN"},
             {"/CAN12", "/CAN"},
             {"/CAN123", "/CAN"},
             {"/CAN=ABC", "/CAN"},
             {"/CANABC", ""},
             {"/CANINT5", "/CANINT"},
             {"/CANBASE300", "/CANBASE"},
             {"/CANBLOCKSUPPORT", "/CANBLOCKSUPPORT"},
             // A word of no value ends where it ends: a letter, a digit or a "/" stuck to it makes
             // another word, a sign or an "=" does not.
             {"/CRCX", ""},
             {"/DEBUG=1", "/DEBUG"},
             {"/STOPNOW", ""},
             {"/UPLOADED", ""},
             {"/DOWNLOADS", ""},
             {"/VERIFYALL", ""},
             {"/RUNNING", ""},
             {"/RUN2", ""},
             {"/EXIT\xC3\x89", ""},
             {"/IDENTITY/RUN", ""},
             {"/IDENTITY;/RUN", ""},
             {"/RS232/COM=3", ""},
             {"/RUN;", "/RUN"},
             {"/RUN=1", "/RUN"},
             {"/RUN\t", "/RUN"},
             {"/RUN /STOP", "/RUN"},
             {"/ADDCHECKSUMX", ""},
             {"/RESET02", "/RESET"},
             {"/NOVISIBLE", "/NOVISIBLE"},
             {"/SHOWCMD", "/SHOWCMD"},
             {"/WRITEBYTE,1,2", "/WRITEBYTE,"},
             {"/WRITEBYTE1", ""},
             {"/SETRS232BAUDRATE=9600", "/SETRS232BAUDRATE"},
             {"/RS232", "/RS232"},
             {"/RUN", "/RUN"},
             {"/RESET1", "/RESET"},
             {"/EXIT", "/EXIT"},
             {"/HARDWARETEST", "/HARDWARETEST"},
             {"/BAUDRATE", "/BAUDRATE"},
             {"/CF JOB.TXT", ""},
             {"/XYZ", ""},
             {"RUN", ""},
             {"/run", "/RUN"},
         }) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(MatchCommandWord(c.command), c.word);
    }
}

TEST_F(SettingWordsTest, EverySettingWordHasItsEffectAndNeverCountsAsAnAction)
{
    // The file sets the module number, so gDownloadId tells whether it was read: 9 when /FCFG
    // names it, even with blanks around the path, and still 32 when the named file is missing.
    const std::string configFile = folder.write("Other.cfg", "/MODUL=9\r\n");
    // The commands run in the order given, and check looks at what they left before the next case
    // resets it.
    struct Case {
        std::vector<std::string> commands;
        std::function<void()> check;
    };
    // Some cases give a word a value it cannot use, and the command still counts as carried out.
    // /AUTOANSWER=MAYBE after /AUTOANSWER=NO ends at mbNone, so an unknown answer clears the
    // earlier one instead of keeping it.
    const std::vector<Case> cases{
        {{"/NOVISIBLE", "/SHOWCMD"},
         [] {
             EXPECT_TRUE(gWindowVisible);
             EXPECT_FALSE(gShowCommandProcessing);
         }},
        {{"/PROTBOOTSTRAP", "/LZSVERSION=3"},
         [&] {
             // Choosing a system after /PROTBOOTSTRAP ends bootstrap mode, which the word alone
             // would have left on.
             EXPECT_EQ(gProtocolVariant, pvTricore);
             EXPECT_FALSE(gBootstrapMode);
             EXPECT_TRUE(window.menuChecked(controls::mnuProtSystem3));
         }},
        {{"/LZSVERSION=7"}, [] { EXPECT_EQ(gProtocolVariant, pvC167); }},
        {{"/DEBUG=1"},
         [&] {
             // One word turns on all these flags. The "=1" is no part of that, as the word takes
             // no value.
             EXPECT_TRUE(gDebugMode && gShowCommandProcessing && gComDumpEnabled && gSerTerminalEnabled &&
                         gShowMemorySettings && gShowH86LineLen);
             EXPECT_TRUE(window.menuVisible[controls::mnuShowCommands]);
         }},
        {{"/SUPPORTEXTENDEDCONTROLLER"}, [] { EXPECT_TRUE(gSupportExtendedController); }},
        {{"/STATISTIC" + GetServiceCode()},
         [] {
             // The service code follows the word directly, with no "=" between. The next case
             // gives no code and then a wrong one, chosen as 0001 if the real code is 0000 and as
             // 0000 otherwise, so that it can never be right by chance.
             EXPECT_TRUE(gServiceMode && gShowGotoCommands && gTraceEnabled && gBreakpointsEnabled &&
                         gCodeCoverageEnabled && gShowPlcParameterOption);
         }},
        {{"/STATISTIC", "/STATISTIC=" + std::string(GetServiceCode() == "0000" ? "0001" : "0000")},
         [] { EXPECT_FALSE(gServiceMode || gShowGotoCommands || gTraceEnabled || gShowPlcParameterOption); }},
        {{"/BF1=A.H86", "/BF2B.H86", "/BF3 C"},
         [] {
             // One "=" after the word is dropped and may be left out, but a blank is kept as part
             // of the name: "/BF3 C" gives " C".
             EXPECT_EQ(gBootstrapFile1, "A.H86");
             EXPECT_EQ(gBootstrapFile2, "B.H86");
             EXPECT_EQ(gBootstrapFile3, " C");
         }},
        {{"/PROTBOOTSTRAP"},
         [&] {
             EXPECT_TRUE(gBootstrapMode);
             EXPECT_FALSE(gBootstrapAutoMode);
             EXPECT_TRUE(ports.MSComm1().DTREnable());
         }},
        {{"/PROTBOOTSTRAP", "/PROTBOOTSTRAPAUTO"},
         [] {
             // The two bootstrap modes exclude each other, so the later word must switch the first
             // one off.
             EXPECT_TRUE(gBootstrapAutoMode);
             EXPECT_FALSE(gBootstrapMode);
         }},
        {{"/H86LINELEN=32"}, [] { EXPECT_EQ(gH86LineLen, 32); }},
        {{"/DLFILE", "/EEPROMFILE"},
         [&] {
             EXPECT_EQ(enabledAreas(), (std::vector{faDl, faEeprom}));
         }},
        {{"/FILEFLASHFILE", "/USERFLASHFILE", "/DATAFLASHFILE", "/MEMRETAINFILE", "/VARRETAINFILE",
          "/PLCPARAMETERFILE"},
         [&] {
             // In the cases that follow, /USERRETAINFILE picks its area by the system in force:
             // faMemRetain after /LZSVERSION1, faVarRetain with the start-up system, and none
             // after /LZSVERSION3. The system word therefore has to come first.
             EXPECT_EQ(enabledAreas(),
                       (std::vector{faFileFlash, faUserFlash, faDataFlash, faMemRetain, faVarRetain, faPlcParameter}));
         }},
        {{"/LZSVERSION1", "/USERRETAINFILE"}, [&] { EXPECT_EQ(enabledAreas(), std::vector{faMemRetain}); }},
        {{"/USERRETAINFILE"}, [&] { EXPECT_EQ(enabledAreas(), std::vector{faVarRetain}); }},
        {{"/LZSVERSION3", "/USERRETAINFILE"}, [&] { EXPECT_EQ(enabledAreas(), std::vector<FileAreaIndex>{}); }},
        {{"/CSVCHAR,;"}, [] { EXPECT_EQ(gCsvSeparator, ","); }},
        {{"/CSVCHAR"}, [] { EXPECT_EQ(gCsvSeparator, ""); }},
        {{"/NOCRC"},
         [&] {
             // The two CRC menu entries act as one choice, so both marks are checked: setting one
             // has to clear the other.
             EXPECT_FALSE(window.menuChecked(controls::mnuWithCRC));
             EXPECT_TRUE(window.menuChecked(controls::mnuNoCRC));
         }},
        {{"/NOCRC", "/WITHCRC"}, [&] { EXPECT_TRUE(window.menuChecked(controls::mnuWithCRC)); }},
        {{"/NOCRC", "/CRC"}, [&] { EXPECT_FALSE(window.menuChecked(controls::mnuNoCRC)); }},
        {{"/CAN5"},
         [&] {
             // The number is the board, and naming a board also selects CAN as the interface and
             // moves the menu mark. A bare /CAN means board 0.
             EXPECT_EQ(gInterface, ifCan);
             EXPECT_EQ(gCanBoard, 5);
             EXPECT_TRUE(window.menuChecked(controls::mnuCAN));
             EXPECT_FALSE(window.menuChecked(controls::mnuRS232));
         }},
        {{"/CAN"}, [] { EXPECT_EQ(gCanBoard, 0); }},
        {{"/CANINT5", "/CANBASE300"},
         [] {
             // These words only store the card's settings: the interface stays RS232 until a word
             // such as /CAN selects another. The base is read as hexadecimal without any prefix,
             // so 300 is 0x300, while the interrupt 5 is a plain number.
             EXPECT_EQ(gInterface, ifRs232);
             EXPECT_EQ(gCanIsaInterrupt, 5);
             EXPECT_EQ(gCanIsaBase, 0x300);
         }},
        // The base is a 16-bit pattern, as the CAN window stores it.
        {{"/CANBASE=D000"},
         [] {
             // gCanIsaBase is signed, so D000 is compared as a bit pattern: unsigned it is 53248,
             // as a signed 16-bit number -12288. Only the low 16 bits are kept, which is why 12345
             // becomes 0x2345 and FFFFFFFE becomes -2 in the next cases.
             EXPECT_EQ(static_cast<std::uint16_t>(gCanIsaBase), 0xD000);
             EXPECT_NE(ConfigFileText().find("/CANBASE=HD000\r\n"), std::string::npos);
         }},
        {{"/CANBASE12345"}, [] { EXPECT_EQ(gCanIsaBase, 0x2345); }},
        {{"/CANBASE=FFFFFFFE"}, [] { EXPECT_EQ(gCanIsaBase, -2); }},
        {{"/CAN", "/USB"},
         [&] {
             // The last interface word wins, and the mark of the one before must go.
             EXPECT_EQ(gInterface, ifUsb);
             EXPECT_TRUE(window.menuChecked(controls::mnuUSB));
             EXPECT_FALSE(window.menuChecked(controls::mnuCAN));
         }},
        {{"/USB", "/RS232"},
         [&] {
             EXPECT_EQ(gInterface, ifRs232);
             EXPECT_TRUE(window.menuChecked(controls::mnuRS232));
         }},
        {{"/COM=2"},
         [&] {
             // Both ports get the number, unlike the serial speed, which /BAUDRATE gives to
             // MSComm1 alone.
             EXPECT_EQ(ports.MSComm1().CommPort(), 2);
             EXPECT_EQ(ports.MSComm2().CommPort(), 2);
         }},
        {{"/COM3"}, [&] { EXPECT_EQ(ports.MSComm2().CommPort(), 3); }},
        {{"/BAUDRATE125"},
         [&] {
             // One word serves two kinds of link, and the number decides which: 125 and 1000 set
             // the CAN code and leave the serial speed alone, 19200 does the reverse. The code is
             // 5 after 19200 as well, so it takes the case of 1000, which gives 9, to show that
             // the code really changes.
             EXPECT_EQ(gCanBaudCode, 5);
             EXPECT_EQ(ports.MSComm1().Settings(), "57600,n,8,1");
         }},
        {{"/BAUDRATE=1000"}, [] { EXPECT_EQ(gCanBaudCode, 9); }},
        {{"/BAUDRATE19200"},
         [&] {
             EXPECT_EQ(ports.MSComm1().Settings(), "19200,n,8,1");
             EXPECT_EQ(ports.MSComm2().Settings(), "57600,n,8,1");
             EXPECT_EQ(gCanBaudCode, 5);
         }},
        {{"/MODUL=5"},
         [] {
             // The module number is added into both CAN ids: 0x600 + 5 towards the controller and
             // 0x580 + 5 back from it.
             EXPECT_EQ(gDownloadId, 5);
             EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 0x605);
             EXPECT_EQ(CanIdsOf(TestLink()).fromPlc, 0x585);
         }},
        {{"/VCIVERSION1"}, [] { EXPECT_EQ(gVciVersion, 1); }},
        {{"/CANBLOCKSUPPORT"}, [] { EXPECT_TRUE(gCanBlockSupport); }},
        {{"/NOWRITECFG"}, [] { EXPECT_FALSE(gWriteConfig); }},
        {{"/NOWRITECFG", "/WRITECFG"}, [] { EXPECT_TRUE(gWriteConfig); }},
        {{"/DISABLEMAPREADING"}, [] { EXPECT_TRUE(gDisableMapReading); }},
        {{"/AUTOANSWER= YES "}, [] { EXPECT_EQ(gAutoAnswer, mbYes); }},
        {{"/AUTOANSWER=IGNORE"}, [] { EXPECT_EQ(gAutoAnswer, mbIgnore); }},
        {{"/AUTOANSWER=NO", "/AUTOANSWER=MAYBE"}, [] { EXPECT_EQ(gAutoAnswer, mbNone); }},
        {{"/WNDHANDLE=1234", "/PROCMSGID=77", "/LANGUAGEGERMAN", "/LANGUAGEENGLISH", "/REM ANY TEXT"},
         [] { EXPECT_EQ(gLanguage, "GERMAN"); }},
        {{"/BASERAM=H90000"}, [] { EXPECT_EQ(gRamArea.Base, 0x90000); }},
        {{"/BASERAM90000"}, [] { EXPECT_EQ(gRamArea.Base, 0x90000); }},
        // The hex rule drops a leading 0x whatever its case, as the configuration file's does.
        {{"/BASERAM=0x91000"}, [] { EXPECT_EQ(gRamArea.Base, 0x91000); }},
        {{"/BANKING", "/BINANFADR=H60000", "/BINENDADR6FFFF", "/BANKADDRESS=8000", "/FILEFILLSIZE=H10000",
          "/FILEBLOCKSIZE=512"},
         [] {
             // Addresses and the fill size are hexadecimal with or without the H, so 8000 is
             // 0x8000, but the block size is decimal: 512 stays 512.
             EXPECT_TRUE(gBanking);
             EXPECT_EQ(gBinStartAddress, 0x60000);
             EXPECT_EQ(gBinEndAddress, 0x6FFFF);
             EXPECT_EQ(gBankAddress, 0x8000);
             EXPECT_EQ(gFileFillSize, 0x10000);
             EXPECT_EQ(gFileBlockSize, 512);
         }},
        {{"/LZSIDENTITY=AB_CD"}, [] { EXPECT_EQ(gLzsIdentity, "AB CD"); }},
        {{"/FRTSLST=RTS.MAP", "/FCODESYSLST=APP.LST"},
         [] {
             EXPECT_EQ(gRtsListFile, "RTS.MAP");
             EXPECT_EQ(gCodesysListFile, "APP.LST");
         }},
        {{"/FCFG= " + configFile + " "}, [] { EXPECT_EQ(gDownloadId, 9); }},
        {{"/FCFG=" + folder.file("MISSING.CFG")}, [] { EXPECT_EQ(gDownloadId, 32); }},
        {{"/F=C:\\A.H86"},
         [&] {
             // The name is taken as it stands, and the caption is rebuilt from it at once, with
             // two blanks after DOWNLOAD.
             EXPECT_EQ(gCurrentFile, "C:\\A.H86");
             EXPECT_EQ(operations.caption, "DOWNLOAD  C:\\A.H86");
         }},
        {{"/MOTOROLABYTEORDER"}, [] { EXPECT_TRUE(gMotorolaByteOrder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.front());
        SetStartUpDefaults();
        // Cleared for each case, so that the check below blames the case whose word set it.
        gActionCommand = false;
        // True is expected of every case, including those with a wrong service code, a missing
        // file or an unknown answer: such a setting has no effect of its own kind but does not
        // fail the run.
        EXPECT_TRUE(carryOut(c.commands));
        c.check();
        EXPECT_FALSE(gActionCommand);
        // The list is compared as a whole, so a setting word that started any recorded operation
        // would show up here by name.
        EXPECT_EQ(operations.calls, std::vector<std::string>{});
    }
}

TEST_F(SettingWordsTest, MemoryMapWordsSetTheBaseOrSizeOfTheirArea)
{
    // The target points at the global itself, so it reads the new value after the command without
    // a getter for each area.
    struct Case {
        const char* word;
        std::uint32_t* target;
    };
    // Areas with only a base or only a size in this list have just that one word here. Pairs such
    // as /BASEMEMORY and /BASEMEMORYRETAIN also show that the shorter word does not take the
    // longer one's value.
    for (const Case& c : {
             Case{"/BASEBOOT", &gBootArea.Base},
             {"/BOOTSIZE", &gBootArea.Size},
             {"/BASELZS", &gLzsArea.Base},
             {"/LZSSIZE", &gLzsArea.Size},
             {"/BASEUSERPROGRAM", &gUserProgramArea.Base},
             {"/BASEFILEFLASH", &gFileFlashArea.Base},
             {"/FILEFLASHSIZE", &gFileFlashArea.Size},
             {"/BASEUSERFLASH", &gUserFlashArea.Base},
             {"/USERFLASHSIZE", &gUserFlashArea.Size},
             {"/BASEDATAFLASH", &gDataFlashArea.Base},
             {"/DATAFLASHSIZE", &gDataFlashArea.Size},
             {"/BASERAM", &gRamArea.Base},
             {"/RAMSIZE", &gRamArea.Size},
             {"/BASEDATA", &gDataArea.Base},
             {"/DATASIZE", &gDataArea.Size},
             {"/BASEMEMORYRETAIN", &gMemoryRetainArea.Base},
             {"/MEMORYRETAINSIZE", &gMemoryRetainArea.Size},
             {"/BASEVARRETAIN", &gVarRetainArea.Base},
             {"/VARRETAINSIZE", &gVarRetainArea.Size},
             {"/BASEMEMORY", &gMemoryArea.Base},
             {"/MEMORYSIZE", &gMemoryArea.Size},
             {"/EEPROMSIZE", &gEepromArea.Size},
             {"/BASEAPPLC", &gApplcArea.Base},
             {"/APPLCSIZE", &gApplcArea.Size},
             {"/PLCPARAMETERSIZE", &gPlcParameterArea.Size},
         }) {
        SCOPED_TRACE(c.word);
        SetStartUpDefaults();
        // Both copies are taken after the reset and before the command. They have to be copies, as
        // a reference would follow the change and the comparisons could not fail.
        const FileAreaSet files = gFileAreas;
        const MemoryRange boot = gBootArea;
        // The H marks hexadecimal, so the area must get 0x123ABC, which is 1194684.
        EXPECT_TRUE(carryOut({std::string(c.word) + "=H123ABC"}));
        EXPECT_EQ(*c.target, 0x123ABC);
        // The boot area's base serves as the sample for areas that must not move. The two boot
        // words are left out, since they write to that very area.
        if (c.target != &gBootArea.Base && c.target != &gBootArea.Size) {
            EXPECT_EQ(gBootArea.Base, boot.Base) << "only its own area";
        }
        // Placing or sizing an area must not switch its file on or alter it; that is left to words
        // such as /DLFILE. This holds for the boot words too, so it stands outside the condition.
        EXPECT_EQ(gFileAreas, files);
    }
}

} // namespace
