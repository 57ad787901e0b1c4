// The fixture of the download tests against the controller simulator: a controller with "With CRC"
// checked, its identity and map read, and application files made and loaded for it.
#pragma once
#include "SimImages.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/testing/TestLink.h"

#include <utility>
#include <vector>

namespace plclink::test {

inline constexpr std::uint8_t kServiceDownload = 100;

class DownloadOnSim : public test::TransferTest {
protected:
    void startController(int variant, sim::controller::ControllerConfig config = {})
    {
        config.variant = variant;
        startWithCrc(config);
        ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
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
        EXPECT_TRUE(WriteFileBytes(
            path, H86FileText(program, model().memoryLayout().userProgram.base, 32, gLzsIdentity.substr(0, 16))));
        gCurrentFile = path;
        EXPECT_TRUE(load());
        return program;
    }

    // An H86 file of the pieces, each at its address, behind the identity record (none for "").
    bool loadFile(const std::vector<std::pair<std::uint32_t, ByteArray>>& pieces, const std::string& identity)
    {
        static const std::string kEndRecord = ":00000001FF\r\n";
        std::string text;
        for (const auto& [address, bytes] : pieces) {
            std::string piece = H86FileText(bytes, address, 32, text.empty() ? identity : "");
            text += piece.substr(0, piece.size() - kEndRecord.size());
        }
        gCurrentFile = (m_dir.path() / "File.H86").string();
        EXPECT_TRUE(WriteFileBytes(gCurrentFile, text + kEndRecord));
        return load();
    }

    std::size_t m_w = 2;
};

} // namespace plclink::test
