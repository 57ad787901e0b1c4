// What the transfer tests against the controller simulator share: image bytes as the controller keeps
// them, and a controller started with "With CRC" checked on the link of the test's parameter.
#pragma once
#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/testing/ServicesOnSim.h"

#include "plclink/link/base/ByteArray.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/TestLink.h"
#include "sim/controller/services/Signature.h"
#include "testsupport/TempDir.h"

#include <optional>
#include <string>

namespace plclink::test {

// The bytes with the controller's signature of them behind, as a flash area holds them.
inline ByteArray withSignature(ByteArray bytes, std::size_t wordSize)
{
    const std::uint32_t signature = sim::controller::signatureOf(bytes, static_cast<int>(wordSize), true);
    for (std::size_t i = 0; i < wordSize; ++i)
        bytes.push_back(static_cast<std::uint8_t>(signature >> (8 * i)));
    return bytes;
}

class TransferTest : public ServicesOnSim {
protected:
    void startWithCrc(sim::controller::ControllerConfig config)
    {
        start(std::move(config));
        window.installFeedback();
        SetWithCrc(true);
    }
    std::string lastBox() const { return window.boxes.empty() ? std::string() : window.boxes.back(); }
    // Loads gCurrentFile as the program does and keeps the file for the transfers that take it.
    bool load(const BinaryOptionsPrompt& showBinaryOptions = {})
    {
        const std::optional<LoadedFile> file = LoadDownloadFile(TestLink(), showBinaryOptions);
        if (file)
            m_file = *file;
        return file.has_value();
    }
    // The attempt switched bank 0x12 on and, failed or not, off again.
    void expectBankSwitchedOnThenOff()
    {
        const auto banks = requestsWithCode(msBankAddressSelect);
        ASSERT_EQ(banks.size(), 2u);
        EXPECT_EQ(banks[0][2], 1);
        EXPECT_EQ(banks[0][4], 0x12);
        EXPECT_EQ(banks[1][2], 0);
    }

    testsupport::TempDir m_dir{"transfer_sim"};
    LoadedFile m_file;
};

} // namespace plclink::test
