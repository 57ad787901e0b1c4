// The action words' operations bound to the program's top-level operations and link services.
#pragma once
#include "plclink/app/commands/CommandOperations.h"
#include "plclink/link/base/Address.h"

#include <functional>

namespace plclink {

// Backs the command words with the real controller link. Neither a link nor a loaded file is kept
// between calls: loadDownloadFile hands its LoadedFile to the caller, who passes it to download or
// verify. The one thing the object holds is the caption callback.
class TopLevelCommandOperations final : public CommandOperations {
public:
    // setCaption: the main window's caption.
    explicit TopLevelCommandOperations(std::function<void(const std::string&)> setCaption);

    void sendControllerSelect(int kind) override;
    // The implementation reads gCurrentFile and neither argument, so the global has to name the
    // local file before the call.
    bool downloadControllerFile(const std::string& localPath, const std::string& controllerName) override;
    bool uploadControllerFile(const std::string& controllerName, const std::string& localPath) override;
    bool gotoBootloader() override;
    bool gotoBootstrapLoader() override;
    bool reconnectToBootloader() override;
    std::optional<LoadedFile> loadDownloadFile() override;
    bool download(const LoadedFile& file) override;
    bool readIdentityAndMemoryMap() override;
    bool upload() override;
    bool verify(const LoadedFile& file) override;
    bool hardwareTest(const std::string& monitorCommand) override;
    bool addChecksumAnyFile() override;
    bool addChecksum() override;
    bool identity() override;
    bool run() override;
    bool stop() override;
    bool reset(int mode) override;
    bool setCanBaudrate(std::int16_t kbits) override;
    bool setDownloadId(const std::string& id) override;
    // An unanswered request also gives true, so success has to be confirmed with readPlcStatus at
    // the new rate.
    bool setRs232Baudrate(std::uint8_t code) override;
    bool readPlcStatus() override;
    bool clearStatistics(std::uint8_t which) override;
    bool writeByte(Address address, std::uint8_t value) override;
    bool runFunctionBlock(const std::string& call) override;
    void setMainCaption(const std::string& caption) override;

private:
    // Has to hold a callable: setMainCaption calls it without a test, and an empty std::function
    // throws std::bad_function_call.
    std::function<void(const std::string&)> m_setCaption;
};

} // namespace plclink
