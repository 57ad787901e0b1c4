// The fixture of the download tests against the controller simulator: a controller with "With CRC"
// checked, its identity and map read, and application files made and loaded for it.
#pragma once
#include "SimImages.h"

#include "plclink/image/DownloadFileLoading.h"
#include "plclink/image/FileBytes.h"
#include "plclink/image/H86Writer.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/services/ControllerServices.h"

namespace plclink::testing {

inline constexpr std::uint8_t kServiceDownload = 100;

class DownloadOnSim : public testing::TransferTest {
protected:
    void startController(int variant, sim::controller::ControllerConfig config = {})
    {
        config.variant = variant;
        startWithCrc(config);
        ASSERT_TRUE(ReadIdentityAndMemoryMap());
        m_w = variant == 3 ? 4 : 2;
    }

    // An application file of `size` bytes with its CRC word (its first byte the service code the
    // stream puts there anyway), loaded with its checks.
    ByteArray loadApplication(std::size_t size, unsigned seed)
    {
        ByteArray program = randomBytes(size - m_w, seed);
        program[0] = kServiceDownload;
        program = withSignature(program, m_w);
        const std::string path = (m_dir.path() / "App.H86").string();
        EXPECT_TRUE(WriteFileBytes(path, H86FileText(program, model().memoryLayout().userProgram.base, 32,
                                                     gLzsIdentity.substr(0, 16))));
        gCurrentFile = path;
        EXPECT_TRUE(LoadDownloadFile());
        return program;
    }

    int m_w = 2;
};

} // namespace plclink::testing
