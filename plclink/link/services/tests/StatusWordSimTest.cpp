// Every service whose response carries a status word, against a simulated controller that answers
// it with status 0, refuses it (50, 112) or answers too short for a status word: only 0 is success.
#include "plclink/testing/ServicesOnSim.h"

#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/DebugServices.h"
#include "plclink/link/services/FileServiceLayouts.h"
#include "plclink/link/services/FileServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/TestLink.h"

#include <functional>
#include <set>

namespace plclink {
namespace {

using sim::controller::ControllerConfig;
using sim::controller::ControllerModel;
using test::Link;

// Done leaves the simulated controller's own reply alone, so it also proves that a row works at
// all; the other three are set up by arm for one request code.
enum class Answer { Done, NoService, WrongPassword, TooShort };

// One row of the table, run once for each Answer. Rows are filled by position, so the order of the
// members matters, and the defaulted ones come last so that most rows can stop after run.
struct ServiceCase {
    const char* name;
    int variant;
    std::uint8_t code; // the request's first byte, which the controller refuses
    bool ownSession;   // the operation logs in and out itself
    // Reduces the operation to one bool, whatever its own result type is: true means the caller
    // would take it as a success.
    std::function<bool()> run;
    // Changes the configuration before the controller starts with it, while prepare works on the
    // model that exists only after the start.
    std::function<void(ControllerConfig&)> configure = {};
    std::function<void(ControllerModel&)> prepare = {};
    // The comparison works both ways: an answer listed here must make run return true, and one
    // left out must make it return false.
    std::set<Answer> successes = {Answer::Done};
};

std::uint8_t maker(MakerService service) { return static_cast<std::uint8_t>(service); }

bool readStatus()
{
    std::string text;
    return ReadPlcStatus(TestLink(), text);
}

bool uploadRam()
{
    // The same buffer takes the request header in and brings the data out, so a true result counts
    // only if exactly the 16 bytes asked for are in it.
    ByteArray data = MemoryBlockHeader(gRamArea.Base, 16, maRamData);
    std::int16_t status = 0;
    return UploadData(TestLink(), data, status) && data.size() == 16;
}

bool downloadRam()
{
    // The length in the header, 4, has to match the number of bytes appended below.
    ByteArray data = MemoryBlockHeader(gRamArea.Base, 4, maRamData);
    data.insert(data.end(), {1, 2, 3, 4});
    std::int16_t status = 0;
    return DownloadData(TestLink(), data, status);
}

bool writeFile()
{
    // The image and gDlFile are shared state, so each run builds them anew: offsets 0 to 39 hold
    // their own number, and the length set afterwards covers just these 40 bytes.
    ClearImage();
    for (std::uint32_t i = 0; i < 40; ++i)
        if (!PutImageByte(maRuntimeSystem, i, static_cast<std::uint8_t>(i)))
            return false;
    gDlFile.Length = 40;
    return DownloadPlcFile(TestLink(), "data.bin");
}

bool readFileInfo()
{
    std::uint32_t size = 0;
    ByteArray response;
    return ReadPlcFileInfo(TestLink(), "data.bin", size, response);
}

bool readDirectory()
{
    ByteArray response;
    return ReadPlcDirectory(TestLink(), response);
}

bool callFunctionBlock()
{
    // The name before the bracket must match the block that this row's prepare adds to the model.
    // No reply at all counts as a failure, like a reply that is not done.
    std::string text = "FB(INT:5)";
    const std::optional<ServiceReply> reply = RunFunctionBlock(TestLink(), text);
    return reply && reply->done();
}

bool coverageCommand()
{
    ByteArray response;
    return SendCodeCoverageCommand(TestLink(), 1, 0xA0010000, 0xA0010100, response);
}

const std::vector<ServiceCase>& serviceCases()
{
    // Built once, on the first call. The functions in the rows call TestLink() only when they run,
    // so the same table serves both links.
    static const std::vector<ServiceCase> cases = {
        {"Start", 2, ssStart, false, [] { return StartPlc(TestLink()).done(); }},
        {"Stop", 2, ssStop, false, [] { return StopPlc(TestLink()).done(); }},
        {"Reset warm", 2, ssReset, false, [] { return ResetPlc(TestLink(), 0).done(); }},
        {"Reset cold", 2, ssReset, false, [] { return ResetPlc(TestLink(), 1).done(); }},
        {"Reset hard", 2, ssReset, false, [] { return ResetPlc(TestLink(), 2).done(); }},
        {"Reset warm, variant 1", 1, ssReset, false, [] { return ResetPlc(TestLink(), 0).done(); }},
        {"Read PLC Status", 2, ssReadPlcStatus, false, readStatus},
        {"Read Program Id", 2, ssReadProgramId, false, [] { return ReadProgramId(TestLink()) == 0x4711; }},
        {"Get Cycle Time", 2, maker(msGetCycleTime), false,
         [] {
             std::string text;
             return GetCycleTime(TestLink(), text);
         }},
        {"Get Identity", 2, maker(msGetIdentity), false,
         [] {
             std::string first, second;
             return GetIdentity(TestLink(), first, second);
         }},
        {"Get CRC Sum", 2, maker(msGetCrcSum), false,
         [] {
             std::string text;
             return GetCrcSum(TestLink(), text);
         }},
        {"Upload Program", 2, maker(msUploadProgram), false,
         [] {
             ByteArray data;
             return UploadProgram(TestLink(), 0, data).done();
         }},
        {"Password",
         2,
         maker(msPassword),
         false,
         [] { return SendPassword(TestLink()); },
         [](ControllerConfig& c) { c.password = "abc"; },
         [](ControllerModel&) { gPassword = "abc"; },
         // A controller without the service needs no password.
         {Answer::Done, Answer::NoService}},
        {"Clear Statistic", 2, maker(msClearStatistic), false, [] { return ClearStatistic(TestLink(), 1).done(); }},
        {"Bank Address Select", 2, maker(msBankAddressSelect), false,
         [] { return SelectBankAddress(TestLink(), 1, 2); }},
        {"Get User Identity", 2, maker(msGetUserIdentity), false,
         [] {
             std::string text;
             return GetUserIdentity(TestLink(), text);
         }},
        {"Build CRC Sum", 2, maker(msBuildCrcSum), false,
         [] {
             // The 64 bytes asked for equal the length of the application that the test loads.
             ByteArray response;
             return BuildCrcSum(TestLink(), gUserProgramArea.Base, 64, response);
         }},
        {"Set RS232 Baudrate", 2, maker(msSetRs232Baudrate), true,
         [] { return SetRs232Baudrate(TestLink(), 5).done(); }},
        {"Set CAN Baudrate", 2, maker(msSetCanBaudrate), true, [] { return SetCanBaudrate(TestLink(), 125).done(); }},
        {"To Bootloader", 2, maker(msToBootloader), true, [] { return LaunchBootloader(TestLink()).launched; }},
        {"To Runtime System", 2, maker(msToRuntimeSystem), true,
         [] { return LaunchRuntimeSystem(TestLink()).launched; }},
        {"To Bootstraploader", 1, maker(msToBootstraploader), true,
         [] { return LaunchBootstrapLoader(TestLink()).launched; },
         [](ControllerConfig& c) { c.bootstrapSilenceMs = 50; }},
        {"Get Download Id", 2, ssCommandText, true,
         [] {
             std::string id;
             return GetDownloadId(TestLink(), id);
         }},
        {"Set Download Id", 2, ssCommandText, true, [] { return SetDownloadId(TestLink(), "32"); }},
        {"Memory Map", 2, maker(msMemoryMap), false, [] { return ReadMemoryMap(TestLink()); }},
        {"Upload Data", 2, maker(msUploadData), false, uploadRam},
        {"Download Data", 2, maker(msDownloadData), false, downloadRam},
        {"File Read Info",
         2,
         fsReadInfo,
         false,
         readFileInfo,
         {},
         [](ControllerModel& m) { m.writeFile("data.bin", sim::controller::Bytes(10, 7)); }},
        {"File Directory",
         2,
         fsDirectory,
         false,
         readDirectory,
         {},
         [](ControllerModel& m) { m.writeFile("data.bin", sim::controller::Bytes(10, 7)); }},
        {"File Delete", 2, fsDelete, false, [] { return DeleteAllPlcFiles(TestLink()); }},
        {"File Transfer done", 2, fsTransferDone, false, writeFile},
        {"Function Block",
         2,
         maker(msFunctionBlock),
         false,
         callFunctionBlock,
         {},
         [](ControllerModel& m) { m.addFunctionBlock("FB", 2); }},
        {"Code Coverage", 3, static_cast<std::uint8_t>(msCodeCoverage + 30), false, coverageCommand},
    };
    return cases;
}

const char* answerName(Answer answer)
{
    switch (answer) {
    case Answer::Done: return "status 0";
    case Answer::NoService: return "status 50";
    case Answer::WrongPassword: return "status 112";
    case Answer::TooShort: return "one byte";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "";
}

class RefusedServicesOnSim : public test::ServicesOnSim {
protected:
    // Acts on one request code only, so the other requests of an operation are still answered
    // normally. For example, File Transfer done is refused at its own code while the requests
    // before it go through.
    void arm(std::uint8_t code, Answer answer)
    {
        switch (answer) {
        case Answer::Done: break;
        case Answer::NoService: model().setRefusal(code, 50); break;
        case Answer::WrongPassword: model().setRefusal(code, 112); break;
        case Answer::TooShort: model().setResponseLength(code, 1); break;
        }
    }
};

TEST_P(RefusedServicesOnSim, OnlyStatusZeroIsSuccess)
{
    for (const ServiceCase& c : serviceCases()) {
        for (const Answer answer : {Answer::Done, Answer::NoService, Answer::WrongPassword, Answer::TooShort}) {
            SCOPED_TRACE(std::string(c.name) + ", " + answerName(answer));
            // Each pair of row and answer starts its own controller. Done sets nothing in arm, so
            // it relies on no refusal being left from the round before.
            ControllerConfig config = variantConfig(c.variant);
            // Calling an empty std::function throws, so both optional hooks are tested first.
            if (c.configure)
                c.configure(config);
            start(config);
            model().loadApplication(test::randomBytes(64, 3));
            if (c.prepare)
                c.prepare(model());
            // Rows that log in themselves must start without a session; the others need one before
            // the refusal is armed.
            if (!c.ownSession) {
                ByteArray login;
                ASSERT_TRUE(ConnectToController(TestLink(), login));
                ReadMemoryMap(TestLink());
            }
            // Armed only after the login and the memory map read, or the Memory Map row would
            // already be refused in its preparation.
            arm(c.code, answer);
            // Drops the requests of the preparation; otherwise its memory map read could satisfy
            // the check below for the Memory Map row.
            model().clearRequests();
            // With status 50, Start has no such entry in successes, so the count is 0 and run must
            // return false; Password lists NoService, so the count is 1 and run must return true.
            EXPECT_EQ(c.run(), c.successes.count(answer) == 1);
            // Without this, an operation that failed before sending anything would pass as
            // correctly refused.
            EXPECT_FALSE(requestsWithCode(c.code).empty()); // the request did reach the controller
            window.boxes.clear();
        }
    }
}

// The whole table runs once over each link, as two separately named tests.
INSTANTIATE_TEST_SUITE_P(Links, RefusedServicesOnSim, testing::Values(Link::Rs232, Link::Can), test::linkName);

} // namespace
} // namespace plclink
