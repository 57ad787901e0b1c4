// Faults injected across a whole download, against the controller simulator over a pseudo-terminal.
#include "DownloadOnSim.h"

#include "plclink/image/transfer/Download.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace plclink {
namespace {

using sim::controller::AreaCode;
using test::kServiceDownload;
using test::Link;
using test::linkName;
using test::randomBytes;
using test::withSignature;

using Arm = std::function<void(sim::controller::ControllerModel&)>;

Arm silentAt(std::uint8_t code)
{
    return [code](auto& m) { m.setUnanswered(code, true); };
}

template <typename Change>
Arm fault(Change change)
{
    return [change](auto& m) {
        sim::controller::Faults faults;
        change(faults);
        m.setFaults(faults);
    };
}

class DownloadFaults : public test::DownloadOnSim {
protected:
    struct Case {
        const char* name;
        Arm arm;
    };

    // Whatever goes wrong on the way, a download of an application and a user flash area that says it
    // succeeded left the controller holding the file.
    void downloadWith(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            startController(2);
            const std::uint32_t flash = model().memoryLayout().userFlash.base;
            ByteArray program = randomBytes(400 - m_w, 36);
            program[0] = kServiceDownload;
            program = withSignature(program, m_w);
            const ByteArray data = withSignature(randomBytes(300 - m_w, 37), m_w);
            gUserFlashFile.Enabled = true;
            ASSERT_TRUE(loadFile({{model().memoryLayout().userProgram.base, program}, {flash, data}},
                                 gLzsIdentity.substr(0, 16)));
            c.arm(model());
            if (DownloadFile(TestLink(), m_file)) {
                EXPECT_EQ(lastBox(), "Download successful");
                EXPECT_EQ(simMemory(AreaCode::ApplicationProgram, model().memoryLayout().userProgram.base, 400),
                          program);
                EXPECT_EQ(simMemory(AreaCode::UserFlash, flash, 300), data);
            } else {
                EXPECT_EQ(lastBox().rfind("Download failed", 0), 0u) << lastBox();
            }
        }
    }
};

TEST_P(DownloadFaults, SilenceAtAStageNeverEndsInASuccess)
{
    downloadWith({
        {"stream unanswered", silentAt(kServiceDownload)},
        {"Get CRC Sum unanswered", silentAt(msGetCrcSum)},
        {"Build CRC Sum unanswered", silentAt(msBuildCrcSum)},
    });
}

// A flash area is waited for as long as a real controller may take to erase it (a minute): the clock
// runs ahead through the silence.
TEST_P(DownloadFaults, SilenceWhileTheFlashIsWrittenNeverEndsInASuccess)
{
    downloadWith({{"Download Data unanswered", silentAt(msDownloadData)}});
}

TEST_P(DownloadFaults, LineFaultsNeverEndInAFalseSuccess)
{
    downloadWith({
        {"a request lost", fault([](auto& f) { f.ignoreRequests = 1; })},
        {"a response cut", fault([](auto& f) { f.cutResponseAtByte = 3; })},
        {"a final acknowledge lost", fault([](auto& f) { f.dropFinalAcks = 1; })},
        {"answers split and slow", fault([](auto& f) {
             f.splitChunk = 3;
             f.splitPauseMs = 2;
         })},
    });
}

INSTANTIATE_TEST_SUITE_P(Rs232, DownloadFaults, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink
