/*
 * Writes and reads settings files in a temporary folder and compares what arrives in the program's
 * global settings, the serial ports and the window's menu marks. A read hands back faults (values
 * refused, files not readable) and notes (lines kept but not understood), and the later tests
 * follow how these decide whether the file may be written over. The settings are global, so a test
 * that reads a file back first calls SetStartUpDefaults where leftovers could pass for values
 * read. The last tests go through CommandStartUpConfig, which remembers the refused files for a
 * run.
 */
#include "plclink/app/commands/ConfigFile.h"

#include "plclink/app/commands/CommandStartUpConfig.h"
#include "plclink/app/commands/CommandValues.h"
#include "plclink/app/commands/PasswordProtection.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/testing/TestLink.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace plclink;
namespace controls = plclink::controls;

class ConfigFileTest : public plclink::test::CommandTest {
protected:
    // Reads the text as a configuration file (written as it stands, so line ends are the test's).
    ConfigFileReading read(const std::string& text) { return ReadConfigFile(folder.write("TEST.CFG", text)); }

    // Splits at LF, so a line written with CR LF still carries its CR, which is checked and
    // dropped. "/COM=3\r\n" gives the single entry "/COM=3": the closing line end adds no empty
    // entry.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            EXPECT_TRUE(line.ends_with('\r')) << line;
            line.pop_back();
            result.push_back(line);
        }
        return result;
    }

    // Binary mode hands over line ends and bytes above 0x7F as they are on disk. A file that
    // cannot be opened gives an empty string.
    static std::string bytesOf(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Leaves OUT.CFG in the folder, so a test can read the same file back after looking at its
    // text. A second call writes over the first one's file.
    std::string writtenFile()
    {
        const std::string path = folder.file("OUT.CFG");
        EXPECT_TRUE(WriteConfigFile(path));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ConfigFileTest, DefaultsAreWrittenInTheWritersOrder)
{
    const std::vector<std::string> written = lines(writtenFile());
    const std::vector<std::string> head{"/LZSVERSION=2",  "/PATH=" + std::filesystem::current_path().string(),
                                        "/CRC",           "/CANBAUDRATE=125",
                                        "/CANBOARD=7",    "/CANINT=H1",
                                        "/CANBASE=H0",    "/MODUL=32",
                                        "/VCIVERSION=2",  "/SCANFROM=0",
                                        "/SCANTO=127",    "/RS232",
                                        "/COM=1",         "/RS232BAUDRATE=57600",
                                        "/BASEBOOT=H0",   "/BOOTSIZE=H10000",
                                        "/BASELZS=H10000"};
    // Guards the iterator arithmetic below: with 17 lines in the head, at least 20 must be there
    // before the first 17 and the last 3 can be cut out.
    ASSERT_GE(written.size(), head.size() + 3);
    EXPECT_EQ(std::vector(written.begin(), written.begin() + std::ssize(head)), head);
    EXPECT_EQ(std::vector(written.end() - 3, written.end()),
              (std::vector<std::string>{"/ASKBEFOREDOWNLOAD=0", "/TOOLTIPS=1", "/WELCOMEGOODBYE=1"}));
    // With the defaults in force these keys have no line of their own: a language and the wish to
    // write or not are read but not written, and there is no password to store.
    for (const std::string& line : written)
        EXPECT_FALSE(line.starts_with("/LANGUAGE") || line.starts_with("/WRITECFG") ||
                     line.starts_with("/NOWRITECFG") || line.find("PASSWORD") != std::string::npos)
            << line;
}

TEST_F(ConfigFileTest, EverySettingWrittenComesBackUnchanged)
{
    // Settings of many kinds are moved away from their defaults, written, reset and read back. A
    // setting that the writer or the reader forgot would fall back to its default and show up as a
    // difference between the two texts.
    std::int16_t variant = 3;
    SetProtocolVariant(TestLink(), variant);
    gDownloadId = 5;
    FitCanSettingsToVariant(gProtocolVariant);
    gDialogFileName = "C:\\WORK\\APP.H86";
    gCanBaudCode = 9;
    gCanBoard = 3;
    gCanIsaInterrupt = 10;
    // A negative base has to survive a format that allows hexadecimal 0 to FFFF; in sixteen bits,
    // -2 is FFFE.
    gCanIsaBase = -2;
    gVciVersion = 1;
    gScanFrom = "5";
    gScanTo = "9";
    SelectInterface(ifUsb);
    // The rate is set on the first port object and the number on the second. The file has one line
    // for each, and after the read the first port holds both, so the number written is the one set
    // on the second.
    ports.MSComm1().setSettings("19200,n,8,1");
    ports.MSComm2().setCommPort(4);
    // The size is the largest value that eight hexadecimal digits can hold.
    gRamArea = {0x123400, 0xFFFFFFFF};
    gEepromArea.Size = 0x40;
    gBinStartAddress = 0xA0000;
    gH86LineLen = 32;
    gFileAreas[faDl].Enabled = false;
    gFileAreas[faEeprom].Enabled = true;
    gMapSelected = 2;
    // Text values come back upper-cased, so the round trip starts from upper-case names.
    gBootstrapFile1 = "C:\\LD1.H86";
    gBootstrapFile2 = "C:\\LD2.H86";
    gBootstrapFile3 = "D:\\LD3.H86";
    gSupportExtendedController = gDisableMapReading = true;
    gRtsListFile = "RTS.MAP";
    gCodesysListFile = "APP.LST";
    gWithCrc = false;
    gAskBeforeDownload = true;
    gShowToolTips = false;
    // The text of the file doubles as a snapshot of the settings it covers, so one comparison
    // after the read replaces one for each global.
    const std::string before = ConfigFileText();
    const std::string path = folder.file("ROUND.CFG");
    ASSERT_TRUE(WriteConfigFile(path));

    // Without this reset the read could do nothing at all and the comparison would still hold.
    SetStartUpDefaults();
    ReadConfigFile(path);
    EXPECT_EQ(ConfigFileText(), before);
    // Node 5 in variant 3 gives 0x600 + 5, so the identifiers are worked out again from the values
    // read and not just the node number stored.
    EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 0x605);
    EXPECT_EQ(ports.MSComm1().CommPort(), 4) << "both ports take the written one";
    EXPECT_EQ(ports.MSComm1().Settings(), "19200,N,8,1");
}

TEST_F(ConfigFileTest, LinesApplyByTheirKey)
{
    // Rows look at different state, so each brings its own check. Those that use the ports or the
    // window capture the fixture; the plain globals need no capture.
    struct Case {
        const char* name;
        std::string file;
        std::function<void()> check;
    };
    // The number base depends on the key. "/CANBASE=16" is hexadecimal without any prefix and
    // gives 0x16, which is 22, while "/CANINT=10" is decimal 10 and needs its H to be read as
    // hexadecimal, so "HA" gives 10 as well.
    const std::vector<Case> cases{
        {"lower case key", "/com=3\r\n",
         [&] {
             // One line sets the number of both port objects, whichever of them is used later.
             EXPECT_EQ(ports.MSComm1().CommPort(), 3);
             EXPECT_EQ(ports.MSComm2().CommPort(), 3);
         }},
        {"blank before key", " /COM=3\r\n", [&] { EXPECT_EQ(ports.MSComm1().CommPort(), 3); }},
        {"bit rate", "/CANBAUDRATE=250\r\n", [] { EXPECT_EQ(gCanBaudCode, 6); }},
        {"last bit rate counts", "/CANBAUDRATE=250\r\n/CANBAUDRATE=500\r\n", [] { EXPECT_EQ(gCanBaudCode, 7); }},
        {"flag with blank", "/DLFILEENABLED=1 \r\n", [] { EXPECT_TRUE(gDlFile.Enabled); }},
        {"flag", "/DLFILEENABLED=0\r\n/EEPROMFILEENABLED=1\r\n",
         [] {
             // Two switches in one file are set independently, one off and one on.
             EXPECT_FALSE(gDlFile.Enabled);
             EXPECT_TRUE(gEepromFile.Enabled);
         }},
        {"decimal digits as hex", "/BASERAM=80000", [] { EXPECT_EQ(gRamArea.Base, 0x80000); }},
        {"H before hex", "/BASERAM=H81000", [] { EXPECT_EQ(gRamArea.Base, 0x81000); }},
        {"0x before hex", "/BASERAM=0x82000", [] { EXPECT_EQ(gRamArea.Base, 0x82000); }},
        {"data flash is not data", "/BASEDATAFLASH=H1000\r\n/BASEDATA=H2000\r\n",
         [] {
             // "/BASEDATA" is also the beginning of "/BASEDATAFLASH". Different values show that
             // neither line lands in the other's area.
             EXPECT_EQ(gDataFlashArea.Base, 0x1000);
             EXPECT_EQ(gDataArea.Base, 0x2000);
         }},
        {"EEPROM size", "/EEPROMSIZE=H40", [] { EXPECT_EQ(gEepromArea.Size, 0x40); }},
        {"node 0 in variant 2", "/MODUL=0\r\n",
         [] {
             // Node 0 stands for 32 and is stored as 32. The identifier follows the stored number:
             // 0x600 + 0x20 gives 0x620.
             EXPECT_EQ(gDownloadId, 32);
             EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 0x620);
         }},
        {"language", "/LANGUAGE=english\r\n", [] { EXPECT_EQ(gLanguage, "ENGLISH"); }},
        {"unknown language", "/LANGUAGE=KLINGON\r\n", [] { EXPECT_EQ(gLanguage, "GERMAN"); }},
        {"empty language cancels", "/LANGUAGE=OTHER\r\n/LANGUAGE=\r\n", [] { EXPECT_EQ(gLanguage, "GERMAN"); }},
        {"file name as written", "/FILENAME=c:\\work\\App.h86\r\n",
         [] { EXPECT_EQ(gDialogFileName, "c:\\work\\App.h86"); }},
        {"other file names as written",
         "/BOOTSTRAPFILENAME1=Ld1.h86\r\n/BOOTSTRAPFILENAME3=/Opt/Ld3.H86\r\n/RTSLSTFILENAME=Rts.map\r\n"
         "/CODESYSLSTFILENAME=Prog.lst\r\n",
         [] {
             // File names keep their case, unlike the scan range or the language, which come back
             // in upper case. On a file system that tells case apart, a changed name would be
             // another file.
             EXPECT_EQ(gBootstrapFile1, "Ld1.h86");
             EXPECT_EQ(gBootstrapFile3, "/Opt/Ld3.H86");
             EXPECT_EQ(gRtsListFile, "Rts.map");
             EXPECT_EQ(gCodesysListFile, "Prog.lst");
         }},
        {"empty file name cancels", "/FILENAME=A.H86\r\n/FILENAME=\r\n", [] { EXPECT_EQ(gDialogFileName, ""); }},
        {"record length 32", "/H86LINELEN=32\r\n",
         [&] {
             // A setting read from a file has to reach the menu too, or the window would show a
             // state the program is not in.
             EXPECT_EQ(gH86LineLen, 32);
             EXPECT_TRUE(window.menuChecked(controls::mnuH86LineLen));
         }},
        {"no writing", "/NOWRITECFG\r\n", [] { EXPECT_FALSE(gWriteConfig); }},
        {"serial rate", "/RS232BAUDRATE=19200\r\n", [&] { EXPECT_EQ(ports.MSComm1().Settings(), "19200,N,8,1"); }},
        {"CAN board is not CAN", "/CANBOARD=3\r\n/CANINT=H5\r\n",
         [&] {
             // Both keys begin with "/CAN". Taken for that key they would switch the interface,
             // which has to stay at its default, the serial one.
             EXPECT_EQ(gCanBoard, 3);
             EXPECT_EQ(gCanIsaInterrupt, 5);
             EXPECT_EQ(gInterface, ifRs232);
         }},
        {"CAN interface", "/CAN\r\n",
         [&] {
             // The interface entries exclude one another: marking CAN has to clear the mark at
             // RS232.
             EXPECT_EQ(gInterface, ifCan);
             EXPECT_TRUE(window.menuChecked(controls::mnuCAN));
             EXPECT_FALSE(window.menuChecked(controls::mnuRS232));
         }},
        {"no CRC", "/NOCRC\r\n",
         [&] {
             EXPECT_FALSE(window.menuChecked(controls::mnuWithCRC));
             EXPECT_TRUE(window.menuChecked(controls::mnuNoCRC));
         }},
        {"tool tips off", "/TOOLTIPS=0\r\n",
         [&] {
             EXPECT_FALSE(window.menuChecked(controls::mnuToolTips));
             // The count is asserted first because the subscript below would create a missing
             // entry with an empty text, and the comparison with "" would then pass for a tip that
             // was never set.
             ASSERT_EQ(window.toolTips.count(controls::Download), 1u) << "the tips follow the check mark";
             EXPECT_EQ(window.toolTips[controls::Download], "");
         }},
        {"LF line ends and empty lines", "\n/COM=2\n\n/MODUL=7",
         [&] {
             // The file has bare LF ends, empty lines and no line end after its last setting, and
             // both settings still count.
             EXPECT_EQ(ports.MSComm1().CommPort(), 2);
             EXPECT_EQ(gDownloadId, 7);
         }},
        {"scan range text", "/SCANFROM=a\r\n/SCANTO=b \r\n",
         [] {
             // The text is turned to upper case and loses its trailing blank; it is not checked as
             // a number.
             EXPECT_EQ(gScanFrom, "A");
             EXPECT_EQ(gScanTo, "B");
         }},
        {"tab before a key", "\t/COM=5\r\n", [&] { EXPECT_EQ(ports.MSComm1().CommPort(), 5); }},
        {"I/O base with a prefix", "/CANBASE=&H10\r\n", [] { EXPECT_EQ(gCanIsaBase, 0x10); }},
        {"I/O base in hexadecimal", "/CANBASE=0x10\r\n", [] { EXPECT_EQ(gCanIsaBase, 0x10); }},
        {"I/O base read as the command line reads it", "/CANBASE=16\r\n", [] { EXPECT_EQ(gCanIsaBase, 0x16); }},
        {"interrupt as written", "/CANINT=HA\r\n", [] { EXPECT_EQ(gCanIsaInterrupt, 10); }},
        {"interrupt in decimal", "/CANINT=10\r\n", [] { EXPECT_EQ(gCanIsaInterrupt, 10); }},
        {"CAN with a board", "/CAN=3\r\n",
         [] {
             // With a value, "/CAN" does two things at once: it selects the interface and sets the
             // board.
             EXPECT_EQ(gInterface, ifCan);
             EXPECT_EQ(gCanBoard, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The globals outlive a row, so each row starts again from the defaults. Otherwise a port
        // set by one row could satisfy the check of the next.
        SetStartUpDefaults();
        // Faults are left aside here, as some rows hold a refused value on purpose: "KLINGON" is
        // refused, and what counts is that the language stays GERMAN.
        read(c.file);
        c.check();
    }
}

// The folder of exactly that name: one that differs in case is another folder, missing as the others.
TEST_F(ConfigFileTest, PathLineChangesToTheFolderOfThatName)
{
    std::filesystem::create_directories(folder.path() / "Work" / "Sub");
    // The line separates the folders with a backslash, which on this platform would be part of a
    // name. The read has to turn it into a slash to find Work/Sub.
    read("/PATH=" + (folder.path() / "Work\\Sub").string() + "\r\n");
    EXPECT_EQ(std::filesystem::current_path(), folder.path() / "Work" / "Sub");
    // The first name differs from the existing folder in case alone. Either line must leave the
    // working directory where the read before put it.
    for (const char* missing : {"work\\sub", "missing"}) {
        read("/PATH=" + (folder.path() / missing).string() + "\r\n");
        EXPECT_EQ(std::filesystem::current_path(), folder.path() / "Work" / "Sub") << missing;
    }
}

TEST_F(ConfigFileTest, ReadInAnotherVariantKeepsTheWrittenVariantsIdentifiers)
{
    std::int16_t variant = 3;
    SetProtocolVariant(TestLink(), variant);
    gDownloadId = 5;
    const std::string path = folder.file("V3.CFG");
    ASSERT_TRUE(WriteConfigFile(path));
    // The program is moved to another variant before the read, so the file has to bring its own
    // variant along with the node number. If the identifiers were worked out under variant 1, they
    // could differ from those the file was written with.
    variant = 1;
    SetProtocolVariant(TestLink(), variant);
    ReadConfigFile(path);
    EXPECT_EQ(gProtocolVariant, pvTricore);
    EXPECT_EQ(gDownloadId, 5);
    // Both directions are checked, as each has its own base: 0x600 + 5 gives 0x605 and 0x580 + 5
    // gives 0x585.
    EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 0x605);
    EXPECT_EQ(CanIdsOf(TestLink()).fromPlc, 0x585);
}

TEST_F(ConfigFileTest, PlainPasswordIsReadAsItStandsAndRewrittenProtected)
{
    // The key may be in lower case, but blanks belong to a password: the two in front and the one
    // behind must survive, although other values lose theirs.
    read("/password=  My Secret \r\n");
    EXPECT_EQ(gPassword, "  My Secret ");
    EXPECT_TRUE(gStorePassword);

    const std::string written = writtenFile();
    // The search includes the slash, so it does not hit the end of "/PROTECTEDPASSWORD=".
    EXPECT_EQ(written.find("/PASSWORD="), std::string::npos);
    EXPECT_EQ(written.find("My Secret"), std::string::npos);
    EXPECT_NE(written.find("\r\n/PROTECTEDPASSWORD="), std::string::npos);

    SetStartUpDefaults();
    // This is the file that writtenFile left in the folder, read back through the sealed form.
    ReadConfigFile(folder.file("OUT.CFG"));
    EXPECT_EQ(gPassword, "  My Secret ") << "protected untrimmed, Base64 read before upper-casing";
    EXPECT_TRUE(gStorePassword);
}

TEST_F(ConfigFileTest, OfAPlainAndAProtectedLineTheLaterDecides)
{
    // Sealed once and used in both orders, so the two reads differ in nothing but which line comes
    // last.
    const std::string sealed = ProtectPassword("Protected").value();
    read("/PASSWORD=Plain\r\n/PROTECTEDPASSWORD=" + sealed + "\r\n");
    EXPECT_EQ(gPassword, "Protected");
    read("/PROTECTEDPASSWORD=" + sealed + "\r\n/PASSWORD=Plain\r\n");
    EXPECT_EQ(gPassword, "Plain");
}

TEST_F(ConfigFileTest, WithoutStorePasswordThePasswordStaysOutAndAReadKeepsTheOldOne)
{
    gPassword = "Kept";
    gStorePassword = false;
    const std::string written = writtenFile();
    // The search has no slash, so it rules out the plain and the sealed key alike.
    EXPECT_EQ(written.find("PASSWORD"), std::string::npos);
    // Another value than at the time of writing tells three results apart: "Kept" would mean the
    // file held the password, an empty one that the read cleared it, and "Before" that it was left
    // alone.
    gPassword = "Before";
    ReadConfigFile(folder.file("OUT.CFG"));
    EXPECT_EQ(gPassword, "Before");
    EXPECT_FALSE(gStorePassword);
}

TEST_F(ConfigFileTest, AProtectedValueOfAnotherUserIsIgnored)
{
    testsupport::TempDir other{"plclink_other_user"};
    // The key's place follows this variable, so sealing under another folder uses another key, as
    // it would for another user.
    setenv("XDG_CONFIG_HOME", other.path().c_str(), 1);
    const std::string foreign = ProtectPassword("Theirs").value();
    setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    // Called for its side effect: our own key has to exist, so that the foreign value meets a
    // wrong key and not a missing one.
    ProtectPassword("make our own key");

    gPassword = "Ours";
    // Two kinds of useless value in one file: one sealed with the other key, and one that was not
    // sealed at all.
    read("/PROTECTEDPASSWORD=" + foreign + "\r\n/PROTECTEDPASSWORD=Theirs\r\n");
    EXPECT_EQ(gPassword, "Ours");
    EXPECT_FALSE(gStorePassword);
}

// A line is read as a command file's line: after a byte-order mark, with blanks before the key, around
// its "=" and at its end dropped. Each of these lost its setting, and the next write replaced it.
TEST_F(ConfigFileTest, AByteOrderMarkAndBlanksAroundAKeyLoseNothing)
{
    // Four spellings of the same two settings. Both lines are checked, as a byte-order mark
    // touches the first line alone while blanks can stand on either.
    for (const char* file : {"\xEF\xBB\xBF/COM=3\r\n/DLFILEENABLED=1\r\n", "  /COM=3\r\n /DLFILEENABLED=1\r\n",
                             "/COM = 3\r\n/DLFILEENABLED =  1  \r\n", "/com=  3\r\n /dlfileenabled= 1\r\n"}) {
        SCOPED_TRACE(file);
        SetStartUpDefaults();
        // Switched off by hand, so that the check below passes because the line was read and not
        // because of the default.
        gDlFile.Enabled = false;
        EXPECT_EQ(read(file).faults, std::vector<std::string>{});
        EXPECT_EQ(ports.MSComm1().CommPort(), 3);
        EXPECT_TRUE(gDlFile.Enabled);
    }
}

// A value the command line refuses is named with the file, its line, the value and the rule, and not
// taken: its setting keeps the value it had. The check alone names the same and applies nothing.
TEST_F(ConfigFileTest, AValueTheCommandLineRefusesIsNamedWithItsLineAndNotTaken)
{
    // The port's rule is taken from the table of ranges, so this test follows a change of its
    // wording; the texts below are spelled out.
    const std::string port = RangeOf(RangedValue::ComPort).what;
    const std::string serialRate = "the rates are 9600, 19200, 28800, 38400, 57600 and 115200";
    // Where a rate is accepted, its code fits its place in this list counted from one: 250 is the
    // sixth and gives code 6, 500 the seventh and gives 7.
    const std::string bitRate = "the bit rates are 10, 20, 50, 100, 125, 250, 500, 800 and 1000 kbit/s";
    const std::string interrupt = "an ISA interrupt is 0 to 15, decimal or H and hexadecimal digits";
    const std::string hex = "an address or a size is hexadecimal, one to eight digits";
    // The readers in CommandValues would make 0 of "abc" and 255 of "300" without a word; in a
    // file such values are refused instead. The rows sit at the edges: 10000 is one past FFFF,
    // 123456789 has one digit too many, "H" has no digit after its prefix, and "1=2" shows that
    // the first "=" ends the key and the rest is the value.
    const std::pair<std::string, std::string> cases[] = {
        {"/COM=0", "/COM cannot take \"0\": " + port},
        {"/COM=abc", "/COM cannot take \"abc\": " + port},
        {"/COM=-1", "/COM cannot take \"-1\": " + port},
        {"/COM=256", "/COM cannot take \"256\": " + port},
        {"/COM=H3", "/COM cannot take \"H3\": " + port},
        {"/COM=1=2", "/COM cannot take \"1=2\": " + port},
        {"/RS232BAUDRATE=fast", "/RS232BAUDRATE cannot take \"fast\": " + serialRate},
        {"/RS232BAUDRATE=0", "/RS232BAUDRATE cannot take \"0\": " + serialRate},
        {"/RS232BAUDRATE=16", "/RS232BAUDRATE cannot take \"16\": " + serialRate},
        {"/CANBAUDRATE=-1", "/CANBAUDRATE cannot take \"-1\": " + bitRate},
        {"/CANBAUDRATE=7", "/CANBAUDRATE cannot take \"7\": " + bitRate},
        {"/CANBAUDRATE=300", "/CANBAUDRATE cannot take \"300\": " + bitRate},
        {"/LZSVERSION=9", "/LZSVERSION cannot take \"9\": a protocol variant is 1, 2 or 3"},
        {"/MODUL=999", "/MODUL cannot take \"999\": a CAN node number is 1 to 127, or 0 for 32"},
        {"/VCIVERSION=abc", "/VCIVERSION cannot take \"abc\": a VCI version is 1 or 2"},
        {"/CANBOARD=-1", "/CANBOARD cannot take \"-1\": a board is 0 to 19, as the CAN settings list them"},
        {"/CANINT=-1", "/CANINT cannot take \"-1\": " + interrupt},
        {"/CANINT=256", "/CANINT cannot take \"256\": " + interrupt},
        {"/CANINT=abc", "/CANINT cannot take \"abc\": " + interrupt},
        {"/CANBASE=10000", "/CANBASE cannot take \"10000\": an I/O base is hexadecimal, 0 to FFFF"},
        {"/H86LINELEN=0", "/H86LINELEN cannot take \"0\": a record holds 16 or 32 bytes"},
        {"/H86LINELEN=24", "/H86LINELEN cannot take \"24\": a record holds 16 or 32 bytes"},
        {"/BASEUSERPROGRAM=-1", "/BASEUSERPROGRAM cannot take \"-1\": " + hex},
        {"/USERPROGRAMSIZE=1.5", "/USERPROGRAMSIZE cannot take \"1.5\": " + hex},
        {"/BASEBOOT=5 5", "/BASEBOOT cannot take \"5 5\": " + hex},
        {"/EEPROMSIZE=H", "/EEPROMSIZE cannot take \"H\": " + hex},
        {"/BINANFADR=123456789", "/BINANFADR cannot take \"123456789\": " + hex},
        {"/BASERAM=\xD9\xA3", "/BASERAM cannot take \"\xD9\xA3\": " + hex},
        {"/DLFILEENABLED=2", "/DLFILEENABLED cannot take \"2\": a switch is 1 (on) or 0 (off)"},
        {"/LANGUAGE=KLINGON", "/LANGUAGE cannot take \"KLINGON\": a language is GERMAN, ENGLISH or OTHER, or none"},
        {"/CRC=1", "/CRC cannot take \"1\": it takes no value"},
    };
    for (const auto& [line, told] : cases) {
        SCOPED_TRACE(line);
        SetStartUpDefaults();
        const std::string path =
            folder.write("TEST.CFG", "/COM=4\r\n/RS232BAUDRATE=19200\r\n/CANBAUDRATE=250\r\n" + line + "\r\n");
        // The check has to run before the read: port 1 is the default, and after the read it would
        // be 4 whether or not the check had applied something.
        EXPECT_EQ(ConfigFileFaults(path), std::vector<std::string>{"Settings file " + path + ", line 4: " + told});
        EXPECT_EQ(ports.MSComm1().CommPort(), 1) << "the check applies nothing";
        EXPECT_EQ(ReadConfigFile(path).faults, std::vector<std::string>{"Settings file " + path + ", line 4: " + told});
        EXPECT_EQ(ports.MSComm1().CommPort(), 4);
        EXPECT_EQ(ports.MSComm1().Settings(), "19200,N,8,1");
        EXPECT_EQ(gCanBaudCode, 6);
    }
}

// A key is the whole key: a line that only begins with one ("/CAN", "/CRC", "/USB") is no setting of it.
TEST_F(ConfigFileTest, ALineThatOnlyBeginsWithAKeyChangesNothing)
{
    // A blank does not replace the "=": "/CANBAUDRATE 250" is not the key "/CANBAUDRATE" with a
    // value.
    for (const char* line : {"/CANTEEN", "/CANBAUDRATE 250", "/CANBOARD 3", "/USBSTICK", "/CRCX", "/NOWRITECFGX",
                             "/H86LINELENX32", "/COMX=3", "/NOCRCS"}) {
        SCOPED_TRACE(line);
        SetStartUpDefaults();
        // With the CRC off, "/CRCX" mistaken for "/CRC" would switch it on and change the text
        // compared below.
        SetWithCrc(false);
        const std::string before = ConfigFileText();
        // Beside a setting, so that the file counts as read and the line is told as unknown.
        const ConfigFileReading reading = read("/COM=1\r\n" + std::string(line) + "\r\n");
        // An unknown line is a note and not a fault; a fault would keep the file from being
        // written over.
        EXPECT_EQ(reading.faults, std::vector<std::string>{});
        ASSERT_EQ(reading.notes.size(), 1u);
        EXPECT_NE(reading.notes.front().find("line 2"), std::string::npos) << reading.notes.front();
        EXPECT_EQ(ConfigFileText(), before);
        // This switch has no line in the written text, so the comparison above would miss
        // "/NOWRITECFGX" being taken for "/NOWRITECFG".
        EXPECT_TRUE(gWriteConfig);
    }
}

// A file that exists but cannot be read is a fault with the system's reason, not an absent file.
TEST_F(ConfigFileTest, AFileThatCannotBeReadIsAFaultWithItsReason)
{
    std::filesystem::create_directory(folder.path() / "DIR.CFG");
    // Opening a FIFO to read waits until someone opens it to write, so the kind of file has to be
    // found out before an ordinary open; otherwise the test would hang here.
    ASSERT_EQ(mkfifo(folder.file("FIFO.CFG").c_str(), 0600), 0);
    // Whose read fails for root too.
    std::filesystem::create_symlink("/proc/self/mem", folder.path() / "FAULTY.CFG");
    // The three fail at different points: the folder and the FIFO by their kind, the last one in
    // the read itself, after it could be opened. Its reason is the system's own text.
    const std::pair<std::string, std::string> cases[] = {
        {folder.file("DIR.CFG"), "not a regular file"},
        {folder.file("FIFO.CFG"), "not a regular file"},
        {folder.file("FAULTY.CFG"), "Input/output error"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadConfigFile(path).faults,
                  std::vector<std::string>{"Settings file " + path + " cannot be read: " + reason});
        EXPECT_EQ(ConfigFileFaults(path).size(), 1u);
    }
}

// A password this key cannot open is another account's or computer's: not used, told once, and
// written back as it stands until a password of this key is to be stored.
TEST_F(ConfigFileTest, APasswordSealedWithAnotherKeySurvivesTheNextWrite)
{
    // The other key is made in a folder of its own, and the variable is put back before the read,
    // so the program looks for its usual key and finds that it does not fit.
    testsupport::TempDir other{"plclink_other_key"};
    setenv("XDG_CONFIG_HOME", other.path().c_str(), 1);
    const std::string foreign = ProtectPassword("Theirs").value();
    setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);

    // "/COM=2" makes sure the file has a line that counts as a setting, so what is told below
    // concerns the password alone.
    const ConfigFileReading reading = read("/PROTECTEDPASSWORD=" + foreign + "\r\n/COM=2\r\n");
    EXPECT_EQ(reading.faults, std::vector<std::string>{});
    ASSERT_EQ(reading.notes.size(), 1u);
    EXPECT_NE(reading.notes[0].find("was sealed with another key than " + PasswordKeyPath().string()),
              std::string::npos)
        << reading.notes[0];
    EXPECT_FALSE(gStorePassword);
    // The read was from TEST.CFG and the write goes to OUT.CFG, which does not exist yet. The
    // sealed text must therefore be held in the program between the two; it cannot come from the
    // file being replaced.
    EXPECT_NE(writtenFile().find("\r\n/PROTECTEDPASSWORD=" + foreign + "\r\n"), std::string::npos);

    // From here there is a password of this user's to store, and a file has room for one: the
    // foreign text has to give way to it.
    gPassword = "Mine";
    gStorePassword = true;
    const std::string written = writtenFile();
    EXPECT_EQ(written.find(foreign), std::string::npos) << "a password to store replaces it";
    SetStartUpDefaults();
    // Reading it back shows that the new line was sealed with the key in use now.
    ReadConfigFile(folder.file("OUT.CFG"));
    EXPECT_EQ(gPassword, "Mine");
}

// A file none of whose lines is a setting (UTF-16 text, with its mark or without, bytes of no text, a
// file of another kind) is no settings file read: it is a fault, nothing of it is taken, and no write
// puts the defaults over it. An empty file, or one of blank lines, has nothing to lose.
TEST_F(ConfigFileTest, AFileNoneOfWhoseLinesIsASettingIsAFaultAndIsNotWrittenOver)
{
    // Puts a zero byte behind each character, which is UTF-16 with the low byte first for plain
    // ASCII text: "/" becomes 2F 00. The mark, if wanted, is FF FE.
    const auto utf16 = [](std::string_view text, bool mark) {
        std::string wide = mark ? "\xFF\xFE" : "";
        for (const char c : text)
            wide += std::string{c, '\0'};
        return wide;
    };
    // Bytes from 0x80 to 0xFF in a fixed, scattered order: 0x80, 0xA5, 0xCA and so on. As 37 is
    // odd, the first 128 steps reach each of these values once. No line end and no "/" can occur
    // in it.
    std::string noise;
    for (int i = 0; i < 200; ++i)
        noise += static_cast<char>(0x80 + (i * 37) % 0x80);
    // The last row looks much like settings, but its "COM=3" lacks the slash and so is no key.
    const std::pair<const char*, std::string> unread[] = {
        {"UTF-16 with its mark", utf16("/COM=3\r\n/MODUL=5\r\n", true)},
        {"UTF-16 without", utf16("/COM=3\r\n/MODUL=5\r\n", false)},
        {"bytes of no text", noise + "\r\n" + noise},
        {"another kind of file", "[Settings]\r\nCOM=3\r\n"},
    };
    for (const auto& [name, bytes] : unread) {
        SCOPED_TRACE(name);
        SetStartUpDefaults();
        const std::string path = folder.write("DOWNLOAD.CFG", bytes);
        const std::string fault = "Settings file " + path + " cannot be read: none of its lines is a setting";
        // One fault for the whole file, not one for each of its lines.
        ASSERT_EQ(ConfigFileFaults(path).size(), 1u);
        // Only the beginning is compared, as the message may go on after it.
        EXPECT_TRUE(ConfigFileFaults(path)[0].starts_with(fault)) << ConfigFileFaults(path)[0];
        ASSERT_EQ(ReadConfigFile(path).faults.size(), 1u);
        EXPECT_TRUE(ReadConfigFile(path).faults[0].starts_with(fault));
        EXPECT_EQ(ports.MSComm1().CommPort(), 1);
        // WriteConfigFile refuses by itself here, with no CommandStartUpConfig to remember that
        // the read failed, so the content of the target decides.
        std::string reason;
        EXPECT_FALSE(WriteConfigFile(path, &reason));
        EXPECT_EQ(reason, "none of its lines is a setting, and it is kept as it stands");
        EXPECT_EQ(bytesOf(path), bytes);
    }
    // Blanks and tabs count as nothing, so such a file may be written over like an empty one.
    for (const char* empty : {"", "\r\n  \r\n\t\r\n"}) {
        SCOPED_TRACE(std::string("empty: ") + empty);
        const std::string path = folder.write("DOWNLOAD.CFG", empty);
        EXPECT_EQ(ReadConfigFile(path).faults, std::vector<std::string>{});
        EXPECT_TRUE(WriteConfigFile(path));
    }
}

// A line that gives no setting (a key of a newer version, a note of the user's, a setting this version
// reads but does not write) is told with its number, a control byte as its code, and written back as
// it stands where it stood: behind the setting before it, or the nearest one before that which is
// still written; the next read and write keep the file as it is.
TEST_F(ConfigFileTest, ALineNoSettingStandsForIsToldAndKeptInPlace)
{
    // Covers the places a kept line can have: before the first setting, between two settings, and
    // behind a line that is read but not written back, which is "/LANGUAGE" here.
    const std::string path = folder.write("DOWNLOAD.CFG", "; the bench controller\r\n"
                                                          "/LZSVERSION=2\r\n"
                                                          "/NEWKEY=1\r\n"
                                                          "/COM=3\r\n"
                                                          "\r\n"
                                                          "/LANGUAGE=ENGLISH\r\n"
                                                          "/FUTURE\x1B\r\n"
                                                          "/MODUL=5\r\n");
    const ConfigFileReading reading = ReadConfigFile(path);
    EXPECT_EQ(reading.faults, std::vector<std::string>{});
    const std::string told = "Settings file " + path + ", line ";
    EXPECT_EQ(reading.notes, (std::vector<std::string>{
                                 told + "1: no setting of this version, kept as it stands: ; the bench controller",
                                 told + "3: no setting of this version, kept as it stands: /NEWKEY=1",
                                 told + "7: no setting of this version, kept as it stands: /FUTURE\\x1B",
                             }));
    EXPECT_EQ(ports.MSComm1().CommPort(), 3);
    EXPECT_EQ(gDownloadId, 5);

    // ConfigFileText gives the settings without the kept lines, so these are put in by hand where
    // they are expected.
    std::vector<std::string> expected = lines(ConfigFileText());
    // The order of the two inserts matters: "/LZSVERSION" is still the first line here, so its
    // successor is at index 1. The remark then goes in front and moves both down.
    expected.insert(expected.begin() + 1, "/NEWKEY=1");
    expected.insert(expected.begin(), "; the bench controller");
    // Searched after the inserts above, since inserting into a vector can leave older iterators
    // invalid.
    const auto com = std::find(expected.begin(), expected.end(), "/COM=3");
    ASSERT_NE(com, expected.end());
    // "/FUTURE" stood behind "/LANGUAGE", which is not written, so it moves up to the nearest
    // written setting before it, "/COM=3". The empty line was there already and stays ahead of it.
    expected.insert(com + 1, {"", "/FUTURE\x1B"});
    ASSERT_TRUE(WriteConfigFile(path));
    const std::string written = bytesOf(path);
    EXPECT_EQ(lines(written), expected);

    SetStartUpDefaults();
    // Still three notes, and the same bytes after another write: kept lines are neither doubled
    // nor moved by repeated rounds.
    EXPECT_EQ(ReadConfigFile(path).notes.size(), 3u);
    ASSERT_TRUE(WriteConfigFile(path));
    EXPECT_EQ(bytesOf(path), written);
}

// A name the code page lacks a character of is written in UTF-8, after its byte-order mark, and reads
// back as it was: a '?' would name no file. A file the code page holds stays in it.
TEST_F(ConfigFileTest, ANameOutsideTheCodePageIsWrittenInUtf8)
{
    const std::string path = folder.file("OUT.CFG");
    // Two names need UTF-8, in two different settings, so both have to be read back by the
    // encoding of the file as a whole.
    gDialogFileName = "/home/\u0438\u0432\u0430\u043D/\u043F\u0440\u043E\u0433/app.h86";
    gBootstrapFile1 = "/opt/\u043F\u0440\u043E\u0433/LD1Z512_32.H86";
    ASSERT_TRUE(WriteConfigFile(path));
    std::string bytes = bytesOf(path);
    // The mark comes once, directly before the first key, and must not hide that key from the next
    // read.
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF/LZSVERSION=2\r\n")) << bytes.substr(0, 20);
    EXPECT_NE(bytes.find("\r\n/FILENAME=" + gDialogFileName + "\r\n"), std::string::npos);
    const std::string before = ConfigFileText();
    SetStartUpDefaults();
    ReadConfigFile(path);
    EXPECT_EQ(gDialogFileName, "/home/\u0438\u0432\u0430\u043D/\u043F\u0440\u043E\u0433/app.h86");
    EXPECT_EQ(gBootstrapFile1, "/opt/\u043F\u0440\u043E\u0433/LD1Z512_32.H86");
    EXPECT_EQ(ConfigFileText(), before);

    // These letters fit the code page, one byte each. The other name has to be replaced as well,
    // since a single name outside the code page puts the whole file in UTF-8.
    gDialogFileName = "/home/j\u00FCrgen/Gr\u00F6\u00DFe.h86";
    gBootstrapFile1 = "LD1.H86";
    ASSERT_TRUE(WriteConfigFile(path));
    bytes = bytesOf(path);
    // The same path held a UTF-8 file a moment ago; the names to be written decide the encoding,
    // not the file that is replaced.
    EXPECT_TRUE(bytes.starts_with("/LZSVERSION=2\r\n"));
    // The literal is split because a hexadecimal escape runs on as long as digits follow: the "e"
    // behind \xDF would become part of it.
    EXPECT_NE(bytes.find("\r\n/FILENAME=/home/j\xFC"
                         "rgen/Gr\xF6\xDF"
                         "e.h86\r\n"),
              std::string::npos);
}

// A password line that gives no password says why (damaged, empty, a key that is no key) and is
// written back as it stands, an empty one too.
TEST_F(ConfigFileTest, APasswordLineThatGivesNoPasswordIsToldAndKeptAsItStands)
{
    std::string flipped = ProtectPassword("Ours").value();
    // Replacing one letter by another keeps the text valid Base64, so it fails the check inside
    // and not the decoding. The choice between A and B makes sure the character really changes.
    flipped[30] = flipped[30] == 'A' ? 'B' : 'A';
    const std::string sealed = ProtectPassword("Ours").value();
    const std::filesystem::path key = PasswordKeyPath();
    // Puts a folder where the key file was, so the key is there by name but cannot be read. The
    // sealed values have to be made before this runs.
    const auto keyAsFolder = [&key] {
        std::filesystem::remove(key);
        std::filesystem::create_directory(key);
    };
    struct Case {
        std::string value;
        std::string whyNot;
        // The default does nothing, so a row that needs no preparation can leave it out.
        std::function<void()> before = [] {};
    };
    // The row that destroys the key comes last: the damaged value before it needs a working key to
    // get as far as its check.
    const Case cases[] = {
        {"", "is empty"},
        {"!!!!", "is damaged (not Base64)"},
        {flipped, "is damaged (its check fails)"},
        {sealed, "cannot be opened: the key file " + key.string() + " is a folder, not a regular file", keyAsFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        c.before();
        SetStartUpDefaults();
        // The second line is a valid setting, so the file is not refused as one without any, and
        // the password note stands alone.
        const ConfigFileReading reading = read("/PROTECTEDPASSWORD=" + c.value + "\r\n/COM=2\r\n");
        EXPECT_EQ(reading.notes, std::vector<std::string>{"the password in " + folder.file("TEST.CFG") + " " +
                                                          c.whyNot + ": it is not used, and kept as it stands"});
        EXPECT_FALSE(gStorePassword);
        // For the empty value this looks for the bare key with its line end: even that line is not
        // dropped.
        EXPECT_NE(writtenFile().find("\r\n/PROTECTEDPASSWORD=" + c.value + "\r\n"), std::string::npos);
    }
}

// A password to keep that cannot be sealed fails the write with the key's reason and keeps the file:
// written without it, the file would lose it.
TEST_F(ConfigFileTest, APasswordThatCannotBeSealedKeepsTheFile)
{
    const std::filesystem::path key = PasswordKeyPath();
    // The key's own path becomes a folder, so no key can be read from it or written to it.
    std::filesystem::create_directories(key);
    // The file to be saved over already holds a password line, which makes a loss visible. The new
    // password comes from another file, read next.
    const std::string path = folder.write("KEEP.CFG", "/PROTECTEDPASSWORD=old\r\n");
    read("/PASSWORD=Mine\r\n");
    std::string reason;
    EXPECT_FALSE(WriteConfigFile(path, &reason));
    EXPECT_EQ(reason, "the password cannot be kept: the key file " + key.string() + " is a folder, not a regular file");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/PROTECTEDPASSWORD=old\r\n");

    // The same path and the same unusable key: what made the write fail was the need to seal, and
    // without it the write goes through.
    gStorePassword = false;
    EXPECT_TRUE(WriteConfigFile(path)) << "without a password to keep the key is not needed";
}

// The reason a write failed is the system's.
TEST_F(ConfigFileTest, AFailedWriteGivesTheSystemsReason)
{
    std::string reason;
    // The folder in the path does not exist, and the write does not create it.
    EXPECT_FALSE(WriteConfigFile(folder.file("missing/OUT.CFG"), &reason));
    EXPECT_EQ(reason, "No such file or directory");
    const std::string readOnly = folder.write("RO.CFG", "/COM=2\r\n");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    EXPECT_FALSE(WriteConfigFile(readOnly, &reason));
    EXPECT_EQ(reason, "Permission denied");
}

// A start whose DOWNLOAD.CFG was not read whole tells why once, writes nothing over it (neither a run of
// setting words nor the window's close) and runs no command line on the settings it lacks.
TEST_F(ConfigFileTest, ASettingsFileNotReadWholeIsNeitherWrittenOverNorRunOn)
{
    // One refused line and one good one: the file is read, but not whole. Both halves matter
    // below, as the 5 is taken while the file stays closed to writing.
    const std::string path = folder.write("DOWNLOAD.CFG", "/COM=0\r\n/MODUL=5\r\n");
    CommandStartUpConfig config(operations, nullptr);
    config.readConfigFile(path);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text,
              "Settings file " + path + ", line 1: /COM cannot take \"0\": " + RangeOf(RangedValue::ComPort).what);
    EXPECT_EQ(gDownloadId, 5) << "the other lines are taken";

    // The result is the reason for not writing, and an empty optional means that the file was
    // written.
    EXPECT_EQ(config.writeConfigFile(path),
              std::optional<std::string>("it was not read whole, and is kept as it stands"));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/COM=0\r\n/MODUL=5\r\n");
    // The ban belongs to the file that was refused and not to writing as such.
    EXPECT_EQ(config.writeConfigFile(folder.file("OTHER.CFG")), std::nullopt) << "another file is written";

    // Queues a word that would change the node from 5 to 7. The refusal is already known after the
    // parsing, before anything runs.
    config.parseCommandLine({"/MODUL=7"}, folder.path().string());
    EXPECT_EQ(gCommandQueue.refusal(),
              "the settings in " + path + " were not read whole: no command runs without them");
    EXPECT_TRUE(config.runQueuedCommands().failed);
    EXPECT_EQ(gDownloadId, 5) << "no word ran";
}

// Every file refused in a run stays unwritten to its end, under any spelling: a second refused file
// ("Load Configuration") and a file read whole after it free none of them.
TEST_F(ConfigFileTest, EveryFileRefusedStaysUnwrittenForTheWholeRun)
{
    const std::string first = folder.write("DOWNLOAD.CFG", "/COM=0\r\n");
    const std::string second = folder.write("SECOND.CFG", "/MODUL=999\r\n");
    const std::string good = folder.write("GOOD.CFG", "/MODUL=5\r\n");
    // The link's target is relative, so it points to the file beside it in the same folder:
    // another name for the first refused file.
    std::filesystem::create_symlink("DOWNLOAD.CFG", folder.path() / "LINK.CFG");
    CommandStartUpConfig config(operations, nullptr);
    EXPECT_FALSE(config.readConfigFile(first));
    EXPECT_FALSE(config.readConfigFile(second));
    // A good read comes last on purpose, as it must not wipe out what is remembered of the two
    // before it.
    EXPECT_TRUE(config.readConfigFile(good));
    const std::string kept = "it was not read whole, and is kept as it stands";
    // The link and the "./" form lead to the first file under texts that differ from the one it
    // was read by, so comparing path texts would let them through.
    for (const std::string& path : {first, second, folder.file("LINK.CFG"), folder.file("./DOWNLOAD.CFG")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(config.writeConfigFile(path), std::optional<std::string>(kept));
    }
    // Looking at the bytes as well makes sure that the refusal came before anything was written.
    EXPECT_EQ(bytesOf(first), "/COM=0\r\n");
    EXPECT_EQ(bytesOf(second), "/MODUL=999\r\n");
    EXPECT_EQ(config.writeConfigFile(good), std::nullopt);
}

} // namespace
