/*
 * Checks what the action words do when a command queue runs: which operations are called, in what
 * order and with what arguments, what the run returns and which message boxes appear. Words are
 * queued directly and RunCommandQueue hands them to the recording operations, so no controller is
 * involved. Tests steer a run through outcome and during, through the globals that the words read,
 * and through the fake window's manual clock. As these globals and the recorded calls outlast a
 * single run, loops over several words set back what they compare.
 */
#include "plclink/app/commands/CommandRun.h"
#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <functional>

namespace {

using namespace plclink;
using Calls = std::vector<std::string>;

// Starts with the interface marked ready, since many action words fail at once without it; tests
// of that failure switch it off themselves.
class ActionWordsTest : public plclink::test::CommandTest {
protected:
    ActionWordsTest() { gInterfaceReady = true; }

    // Queues the words, runs them as one job and returns the job's result. Settings made by one
    // job stay in the globals, so a second call in the same test can build on the first.
    bool run(const std::vector<std::string>& commands)
    {
        for (const std::string& command : commands)
            gCommandQueue.queue(command);
        const bool result = RunCommandQueue(false, operations, nullptr);
        // Emptied after the run so that words left behind by a failure or by /EXIT do not join the
        // next job.
        gCommandQueue.clear();
        return result;
    }

    // Gives the texts alone, in the order shown; tests that care about title or style look at
    // window.boxes directly.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : window.boxes)
            texts.push_back(box.text);
        return texts;
    }

    // The content is the Intel HEX end-of-file record alone. A real file is needed because
    // /DOWNLOAD and /VERIFY look for it before they call the load operation.
    std::string existingFile() { return folder.write("App.h86", ":00000001FF\r\n"); }
};

TEST_F(ActionWordsTest, EachWordRunsItsOperationAndTakesItsOutcome)
{
    const std::string file = existingFile();
    // The defaults describe a run that succeeds and needs no preparation, so a row states just
    // what differs.
    struct Case {
        std::vector<std::string> commands;
        Calls calls;
        bool result = true;
        std::function<void()> setUp = [] {};
    };
    // The rows show how values and state reach the operations. "/WRITEBYTE, 10 , H1 " is read as
    // hexadecimal with blanks dropped, giving address 16 and value 1. A loaded runtime system puts
    // gotoBootloader and reconnect before the download, but not under /PROTBOOTSTRAP and not for
    // /VERIFY. A failed operation ends the job: when "run" fails, /STOP is not reached. /EXIT also
    // ends it, but with success.
    const std::vector<Case> cases{
        {{"/CONNECTMAINCONTROLLER"}, {}},
        {{"/LZSVERSION3", "/CONNECTMAINCONTROLLER"}, {"select 2"}, true, [] { gExtendedController = true; }},
        {{"/LZSVERSION3", "/CONNECTEXTENDEDCONTROLLER"}, {"select 3"}},
        {{"/LZSVERSION3", "/CONNECTEXTENDEDCONTROLLER"}, {}, true, [] { gInterfaceReady = false; }},
        {{"/F=C:\\Dir\\APP.TXT", "/DOWNLOADFILE"}, {"downloadFile C:\\Dir\\APP.TXT app.txt"}},
        {{"/F=C:\\DIR\\APP.TXT", "/UPLOADFILE"}, {"uploadFile app.txt C:\\DIR\\APP.TXT"}},
        {{"/TOBOOTLOADER", "/TOBOOTSTRAPLOADER"}, {"gotoBootloader", "gotoBootstrapLoader"}},
        {{"/F=" + file, "/DOWNLOAD"}, {"load", "download"}},
        {{"/F=" + file, "/DOWNLOAD", "/RUN"},
         {"load", "download"},
         false,
         [&] { operations.outcome["download"] = false; }},
        {{"/F=" + file, "/DOWNLOAD"}, {"load"}, false, [&] { operations.outcome["load"] = false; }},
        {{"/F=" + file, "/DOWNLOAD"},
         {"load", "gotoBootloader", "reconnect", "download"},
         true,
         [&] { operations.loaded.hasRuntimeSystem = true; }},
        {{"/PROTBOOTSTRAP", "/F=" + file, "/DOWNLOAD"},
         {"load", "download"},
         true,
         [&] { operations.loaded.hasRuntimeSystem = true; }},
        {{"/F=" + file, "/VERIFY"}, {"load", "verify"}, true, [&] { operations.loaded.hasRuntimeSystem = true; }},
        {{"/F=" + file, "/VERIFY"}, {"load", "verify"}, false, [&] { operations.outcome["verify"] = false; }},
        {{"/F=" + file, "/UPLOAD"}, {"readMap", "upload"}},
        {{"/F=" + file, "/UPLOAD"}, {"readMap"}, false, [&] { operations.outcome["readMap"] = false; }},
        {{"/HARDWARETEST MONITOR"}, {"hardwareTest MONITOR"}},
        {{"/HARDWARETEST=MONITOR"}, {"hardwareTest ONITOR"}},
        {{"/HARDWARETEST:MONITOR"}, {"hardwareTest MONITOR"}, true, [] { gInterfaceReady = false; }},
        {{"/F=" + file, "/ADDCHECKSUMANYFILE", "/ADDCHECKSUM"},
         {"addChecksumAnyFile", "addChecksum"},
         true,
         [] { gInterfaceReady = false; }},
        {{"/IDENTITY", "/RUN", "/STOP"}, {"identity", "run", "stop"}},
        {{"/IDENTITY", "/RUN", "/STOP"}, {"identity", "run"}, false, [&] { operations.outcome["run"] = false; }},
        {{"/RESET0", "/RESET=1", "/RESET 2", "/RESET"}, {"reset 0", "reset 1", "reset 2", "reset 0"}},
        {{"/RESET7"}, {}, false},
        {{"/SETCANBAUDRATE=5"}, {}, false},
        {{"/CLEARSTATISTICS=999"}, {}, false},
        {{"/DELAY=SOON"}, {}, false},
        {{"/SETCANBAUDRATE=250", "/SETCANDOWNLOADID=12", "/CLEARSTATISTICS=2"},
         {"setCanBaudrate 250", "setDownloadId 12", "clearStatistics 2"}},
        {{"/SETCANDOWNLOADID=12"}, {"setDownloadId 12"}, false, [&] { operations.outcome["setDownloadId"] = false; }},
        {{"/WRITEBYTE,82DAC0,1", "/WRITEBYTE, 10 , H1 "}, {"writeByte 8575680 1", "writeByte 16 1"}},
        {{"/WRITEBYTE,100"}, {}, false},
        {{"/WRITEBYTE,1,2,3"}, {}, false},
        {{"/WRITEBYTE,G1,2"}, {}, false},
        {{"/WRITEBYTE,1,2"}, {"writeByte 1 2"}, false, [&] { operations.outcome["writeByte"] = false; }},
        {{"/FUNCTIONBLOCK=MYFB(INT:5;BOOL:1)"}, {"functionBlock MYFB(INT:5;BOOL:1)"}},
        {{"/FUNCTIONBLOCK=MYFB()"}, {}, false, [] { gInterfaceReady = false; }},
        {{"/RUN", "/EXIT", "/STOP"}, {"run"}},
        {{"/EXIT"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.back());
        // Globals and operations are put back before setUp, because setUp changes exactly these;
        // the other way round its changes would be lost.
        SetStartUpDefaults();
        gInterfaceReady = true;
        // Clears calls, outcomes, hooks and the loaded file together. The object itself stays, so
        // the references captured by the setUp lambdas remain valid.
        operations = {};
        c.setUp();
        EXPECT_EQ(run(c.commands), c.result);
        EXPECT_EQ(operations.calls, c.calls);
    }
}

// Failing early must not hide that the job contained an action: the flag has to be set even though
// no operation is called.
TEST_F(ActionWordsTest, ReadyWordsFailAtOnceWithoutAnInterfaceButStillCountAsActions)
{
    for (const char* command : {"/DOWNLOADFILE", "/UPLOADFILE", "/TOBOOTLOADER", "/TOBOOTSTRAPLOADER", "/DOWNLOAD",
                                "/UPLOAD", "/VERIFY", "/IDENTITY", "/RUN", "/STOP", "/RESET1", "/SETCANBAUDRATE125",
                                "/SETCANDOWNLOADID1", "/SETRS232BAUDRATE9600", "/CLEARSTATISTICS1"}) {
        SCOPED_TRACE(command);
        gInterfaceReady = false;
        // Cleared for each word, so that the check below sees what this word did and not the one
        // before.
        gActionCommand = false;
        window.boxes.clear();
        EXPECT_FALSE(run({command}));
        EXPECT_TRUE(gActionCommand);
        // The calls are not cleared between words, so one operation called by an earlier word
        // would show here too.
        EXPECT_EQ(operations.calls, Calls{});
        EXPECT_EQ(window.boxes.size(), 0u) << "no message";
    }
}

TEST_F(ActionWordsTest, OnlyActionWordsSetTheActionFlag)
{
    struct Case {
        const char* command;
        bool action;
    };
    // Naming Case in the first element is enough to fix the list's type; the braces after it are
    // converted to Case.
    for (const Case& c : {Case{"/DELAY=1", false},
                          {"/MESSAGE=HI", false},
                          {"/WRITEBYTE,1,2", false},
                          {"/FUNCTIONBLOCK=FB()", false},
                          {"/EXIT", false},
                          {"/COM2", false},
                          {"/CONNECTMAINCONTROLLER", true},
                          {"/HARDWARETEST", true},
                          {"/ADDCHECKSUM", true},
                          {"/RUN", true}}) {
        SCOPED_TRACE(c.command);
        gActionCommand = false;
        // The result is ignored: some of these words may fail in this state, and the flag is the
        // point of the test.
        run({c.command});
        EXPECT_EQ(gActionCommand, c.action);
    }
}

// The check for the file comes before the load operation, which is why the list of calls stays
// empty.
TEST_F(ActionWordsTest, AMissingFileIsReportedAndTheTransferFails)
{
    for (const char* word : {"/DOWNLOAD", "/VERIFY"}) {
        SCOPED_TRACE(word);
        window.boxes.clear();
        EXPECT_FALSE(run({"/F=NOFILE.H86", word}));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"File not found: NOFILE.H86"});
        // The title is "DOWNLOAD" for /VERIFY as well.
        EXPECT_EQ(window.boxes.at(0).title, "DOWNLOAD");
        EXPECT_EQ(operations.calls, Calls{});
    }
}

// Without /F a file word would take the name that stands for no file chosen, in the program's folder,
// or with an empty /F= the start folder itself: it fails at once and says so; nothing is asked of the
// controller or read or written.
TEST_F(ActionWordsTest, AFileWordWithoutAFileNamedFailsAtOnce)
{
    // Three ways to name no file: no /F word, /F= with nothing behind it, and a path that ends in
    // its folder. With seven file words this makes 21 jobs.
    for (const char* named : {"", "/F=", "/F=C:\\Dir\\"})
        for (const char* word : {"/DOWNLOAD", "/UPLOAD", "/VERIFY", "/DOWNLOADFILE", "/UPLOADFILE",
                                 "/ADDCHECKSUMANYFILE", "/ADDCHECKSUM"}) {
            SCOPED_TRACE(std::string(named) + " " + word);
            SetStartUpDefaults();
            gInterfaceReady = true;
            operations = {};
            window.boxes.clear();
            std::vector<std::string> commands{word};
            // The empty string stands for leaving the /F word out, so it must not be queued as a
            // word of its own.
            if (*named != '\0')
                commands.insert(commands.begin(), named);
            EXPECT_FALSE(run(commands));
            EXPECT_EQ(boxTexts(),
                      std::vector<std::string>{"No file named: " + std::string(word) + " needs /F=NAME before it"});
            EXPECT_EQ(operations.calls, Calls{});
        }
}

// After the download of a CSV data file the current file is forgotten, so the /VERIFY behind it
// finds no name to work with and the job fails there.
TEST_F(ActionWordsTest, ACsvDataFileIsConsumedByItsDownload)
{
    // Sets the flag from inside the load, as if the loaded file had turned out to be CSV data.
    operations.during["load"] = [] { gCsvFile = true; };
    EXPECT_FALSE(run({"/F=" + existingFile(), "/DOWNLOAD", "/VERIFY"}));
    EXPECT_EQ(gCurrentFile, "");
    EXPECT_FALSE(gCsvFile);
    // The caption is written again with no file name in it.
    EXPECT_EQ(operations.caption, "Download  ");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No file named: /VERIFY needs /F=NAME before it"});
    EXPECT_EQ(operations.calls, (Calls{"load", "download"}));
}

// The clean-up after /DOWNLOAD also has to happen on the path that fails before any operation is
// called.
TEST_F(ActionWordsTest, ACsvDataFileIsForgottenAlsoWithoutAnInterface)
{
    gCsvFile = true;
    gInterfaceReady = false;
    EXPECT_FALSE(run({"/DOWNLOAD"}));
    EXPECT_EQ(gCurrentFile, "");
    EXPECT_FALSE(gCsvFile);
}

// Measures the pause between the jump to the bootloader and the reconnect on the window's manual
// clock, noted by the two hooks. The same hooks serve both runs and overwrite the times of the
// first.
TEST_F(ActionWordsTest, WithoutCrcTheDownloadOfARuntimeSystemWaitsForTheBootloader)
{
    const std::string file = existingFile();
    operations.loaded.hasRuntimeSystem = true;
    std::uint32_t atReconnect = 0;
    std::uint32_t atJump = 0;
    operations.during["gotoBootloader"] = [&] { atJump = window.manualClock.nowMs(); };
    operations.during["reconnect"] = [&] { atReconnect = window.manualClock.nowMs(); };
    EXPECT_TRUE(run({"/F=" + file, "/DOWNLOAD"}));
    EXPECT_LT(atReconnect - atJump, 2000u) << "no wait while With CRC is checked";
    // Needs no second /F, because the file named in the first run is still the current one. /NOCRC
    // is what brings the wait of at least 2000 ms.
    EXPECT_TRUE(run({"/NOCRC", "/DOWNLOAD"}));
    EXPECT_GE(atReconnect - atJump, 2000u);
}

// Each upload notes which areas are enabled while it runs; looking after the run would be too
// late, as the areas are restored by then.
TEST_F(ActionWordsTest, FileAreaWordsHoldForTheNextTransferOnly)
{
    std::vector<std::vector<FileAreaIndex>> areasAtUpload;
    operations.during["upload"] = [&] {
        std::vector<FileAreaIndex> enabled;
        for (std::size_t i = 0; i < kFileAreaCount; ++i)
            if (gFileAreas[i].Enabled)
                enabled.push_back(static_cast<FileAreaIndex>(i));
        areasAtUpload.push_back(enabled);
    };
    EXPECT_TRUE(run({"/F=" + existingFile(), "/EEPROMFILE", "/DLFILE", "/UPLOAD", "/UPLOAD"}));
    // The list follows the area index and not the order of the words, so faDl comes first.
    // /EEPROMFILE counts for the first upload; the second is back to the faDl area alone.
    EXPECT_EQ(areasAtUpload, (std::vector<std::vector<FileAreaIndex>>{{faDl, faEeprom}, {faDl}}));

    // No transfer follows here, so nothing but the end of the run can undo the word.
    EXPECT_TRUE(run({"/EEPROMFILE"}));
    EXPECT_TRUE(gDlFile.Enabled && !gEepromFile.Enabled) << "the end of the run restores them too";
}

TEST_F(ActionWordsTest, UploadRefusesABootstrapModeOffRs232AndWantsAFileArea)
{
    // Over USB the bootstrap mode is refused before the memory map is read, hence no calls.
    EXPECT_FALSE(run({"/F=" + existingFile(), "/USB", "/PROTBOOTSTRAPAUTO", "/UPLOAD"}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"For Bootstrap please use RS232"});
    EXPECT_EQ(operations.calls, Calls{});

    window.boxes.clear();
    // Switches all areas off. This check comes after the map has been read, so "readMap" is
    // recorded before the failure.
    gFileAreas = {};
    EXPECT_FALSE(run({"/F=" + existingFile(), "/RS232", "/UPLOAD"}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No file options selected"});
    EXPECT_EQ(operations.calls, Calls{"readMap"});
}

TEST_F(ActionWordsTest, SerialRateChangeMovesBothSidesAndWaitsForAnAnswer)
{
    int statusRequests = 0;
    // The hook sets the outcome of the call it runs in: requests 1 and 2 fail and the third
    // succeeds, which ends the polling.
    operations.during["status"] = [&] { operations.outcome["status"] = ++statusRequests >= 3; };
    EXPECT_TRUE(run({"/SETRS232BAUDRATE=115200"}));
    // The operation gets a code and not the rate: here 115200 is sent as 5, and further down 19200
    // as 1.
    EXPECT_EQ(operations.calls, (Calls{"setRs232Baudrate 5", "status", "status", "status"}));
    EXPECT_EQ(ports.MSComm1().Settings(), "115200,n,8,1");

    operations = {};
    operations.outcome["status"] = false;
    window.boxes.clear();
    EXPECT_FALSE(run({"/SETRS232BAUDRATE=19200"}));
    // A controller that stays silent must not hold the job for good; after 20 failed requests it
    // ends with one message.
    EXPECT_EQ(operations.calls.size(), 21u) << "the code and 20 status requests";
    EXPECT_EQ(operations.calls.front(), "setRs232Baudrate 1");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Communication Error"});
}

// A controller that refused the new rate kept its own: the PC keeps it too and asks nothing more. A
// port that does not open is not tried twenty times.
TEST_F(ActionWordsTest, SerialRateChangeEndsAtARefusalOrAPortThatDoesNotOpen)
{
    operations.outcome["setRs232Baudrate"] = false;
    EXPECT_FALSE(run({"/SETRS232BAUDRATE=115200"}));
    EXPECT_EQ(operations.calls, Calls{"setRs232Baudrate 5"});
    // Still the start-up text: the PC's rate may change only after the controller has not refused,
    // or the two sides would lose each other.
    EXPECT_EQ(ports.MSComm1().Settings(), "57600,n,8,1");

    // The port fails at the rate change's login, or at the first status request.
    for (const char* failing : {"setRs232Baudrate", "status"}) {
        SCOPED_TRACE(failing);
        operations = {};
        operations.outcome["status"] = false;
        // Imitates a port that fails to open during the call. The word has to notice the cleared
        // flag and stop asking.
        operations.during[failing] = [] { gInterfaceReady = false; };
        gInterfaceReady = true;
        window.boxes.clear();
        EXPECT_FALSE(run({"/SETRS232BAUDRATE=115200"}));
        // Failing at the rate change leaves no status request at all; failing at the first status
        // request leaves exactly that one.
        const Calls asked =
            std::string(failing) == "status" ? Calls{"setRs232Baudrate 5", "status"} : Calls{"setRs232Baudrate 5"};
        EXPECT_EQ(operations.calls, asked);
        EXPECT_TRUE(boxTexts().empty()) << "the port has said so";
    }
}

TEST_F(ActionWordsTest, SerialRateOutsideTheTableIsRefusedBeforeAnythingIsSent)
{
    // 14400 is missing from the table, the second word has no value, and 960 must not pass as the
    // beginning of 9600.
    for (const char* command : {"/SETRS232BAUDRATE=14400", "/SETRS232BAUDRATE", "/SETRS232BAUDRATE=960"}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(run({command}));
        EXPECT_EQ(operations.calls, Calls{});
        EXPECT_EQ(ports.MSComm1().Settings(), "57600,n,8,1");
    }
}

TEST_F(ActionWordsTest, MessageAndDelayNeedNoController)
{
    gInterfaceReady = false;
    const std::uint32_t start = window.manualClock.nowMs();
    // Behind /MESSAGE an "=" is dropped but a blank stays, giving "HELLO" and " HELLO". The 300
    // characters are cut to 255; queued directly, the word does not meet the length check that
    // refuses it on the command line.
    EXPECT_TRUE(run({"/DELAY=500", "/MESSAGE=HELLO", "/MESSAGE HELLO", "/MESSAGE" + std::string(300, 'X')}));
    // The manual clock has to move on by at least the delay, which shows the pause without the
    // test taking that long.
    EXPECT_GE(window.manualClock.nowMs() - start, 500u);
    ASSERT_EQ(boxTexts(), (std::vector<std::string>{"HELLO", " HELLO", std::string(255, 'X')}));
    for (const auto& box : window.boxes) {
        EXPECT_EQ(box.title, "DOWNLOAD");
        EXPECT_EQ(box.style, 0);
    }
}

// The limit itself is not announced: 5000 ms passes silently, while 6000 and 5001 each give a
// notice, so three delays make two messages.
TEST_F(ActionWordsTest, DelayLongerThanFiveSecondsIsToldBeforeItStarts)
{
    gInterfaceReady = false;
    // A part of a second counts as one: "up to" never says less than the wait.
    EXPECT_TRUE(run({"/DELAY=5000", "/DELAY=6000", "/DELAY=5001"}));
    EXPECT_EQ(window.told, (std::vector<std::string>{"the pause that /DELAY asks for may take up to 6 s",
                                                     "the pause that /DELAY asks for may take up to 6 s"}));
}

} // namespace
