// Faults injected across a whole download, against the controller simulator over a pseudo-terminal.
#include "DownloadOnSim.h"

#include "plclink/image/Download.h"
#include "plclink/link/services/ServiceMessages.h"

#include <gtest/gtest.h>

#include <functional>

namespace plclink {
namespace {

using sim::controller::AreaCode;
using testing::kServiceDownload;
using testing::Link;
using testing::linkName;
using testing::randomBytes;
using testing::withSignature;

class DownloadFaults : public testing::DownloadOnSim {};

// Whatever goes wrong on the way, a download that says it succeeded left the controller holding the
// file.
TEST_P(DownloadFaults, NoFaultOnTheWayEndsInAFalseSuccess)
{
    struct Case {
        const char* name;
        std::function<void(sim::controller::ControllerModel&)> arm;
    };
    const auto silentAt = [](std::uint8_t code) { return [code](auto& m) { m.setUnanswered(code, true); }; };
    const auto fault = [](auto change) {
        return [change](auto& m) {
            sim::controller::Faults faults;
            change(faults);
            m.setFaults(faults);
        };
    };
    const Case cases[] = {
        {"stream unanswered", silentAt(kServiceDownload)},
        {"Get CRC Sum unanswered", silentAt(msGetCrcSum)},
        {"Download Data unanswered", silentAt(msDownloadData)},
        {"Build CRC Sum unanswered", silentAt(msBuildCrcSum)},
        {"a request lost", fault([](auto& f) { f.ignoreRequests = 1; })},
        {"a response cut", fault([](auto& f) { f.cutResponseAtByte = 3; })},
        {"a final acknowledge lost", fault([](auto& f) { f.dropFinalAcks = 1; })},
        {"answers split and slow", fault([](auto& f) {
             f.splitChunk = 3;
             f.splitPauseMs = 2;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startController(2);
        const std::uint32_t flash = model().memoryLayout().userFlash.base;
        ByteArray program = randomBytes(400 - m_w, 36);
        program[0] = kServiceDownload;
        program = withSignature(program, m_w);
        const ByteArray data = withSignature(randomBytes(300 - m_w, 37), m_w);
        gUserFlashFile.Enabled = true;
        ASSERT_TRUE(loadFile({{model().memoryLayout().userProgram.base, program}, {flash, data}}, gLzsIdentity.substr(0, 16)));
        c.arm(model());
        if (DownloadFile()) {
            EXPECT_EQ(lastBox(), "Download successful");
            EXPECT_EQ(simMemory(AreaCode::ApplicationProgram, model().memoryLayout().userProgram.base, 400), program);
            EXPECT_EQ(simMemory(AreaCode::UserFlash, flash, 300), data);
        } else {
            EXPECT_EQ(lastBox().rfind("Download failed", 0), 0u) << lastBox();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rs232, DownloadFaults, ::testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink
