// What the action words ask of the rest of the program: one call per operation, each giving its
// outcome. The words decide when and with what; the operations do the work and show their warnings.
#pragma once
#include "plclink/image/transfer/LoadedFile.h"
#include "plclink/link/base/Address.h"
#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

class CommandOperations {
public:
    virtual ~CommandOperations() = default;

    // The selection sequence of a two-board controller: kind 2 the standard, 3 the extended one.
    virtual void sendControllerSelect(int kind) = 0;
    // Files of the controller's file system.
    virtual bool downloadControllerFile(const std::string& localPath, const std::string& controllerName) = 0;
    virtual bool uploadControllerFile(const std::string& controllerName, const std::string& localPath) = 0;

    virtual bool gotoBootloader() = 0;
    virtual bool gotoBootstrapLoader() = 0;
    virtual bool reconnectToBootloader() = 0;

    // gCurrentFile into the memory image, without the binary-options dialog: the file as loaded,
    // which the download and the verify take.
    virtual std::optional<LoadedFile> loadDownloadFile() = 0;
    virtual bool download(const LoadedFile& file) = 0;
    virtual bool readIdentityAndMemoryMap() = 0;
    // The enabled file areas into gCurrentFile, without file dialog or question.
    virtual bool upload() = 0;
    virtual bool verify(const LoadedFile& file) = 0;

    virtual bool hardwareTest(const std::string& monitorCommand) = 0;
    virtual bool addChecksumAnyFile() = 0;
    virtual bool addChecksum() = 0;

    virtual bool identity() = 0;
    virtual bool run() = 0;
    virtual bool stop() = 0;
    // 0 warm, 1 cold, 2 hard.
    virtual bool reset(int mode) = 0;

    virtual bool setCanBaudrate(std::int16_t kbits) = 0;
    virtual bool setDownloadId(const std::string& id) = 0;
    // False when the controller refused the new rate, so that it kept its own (it has said why).
    virtual bool setRs232Baudrate(std::uint8_t code) = 0;
    virtual bool readPlcStatus() = 0;
    virtual bool clearStatistics(std::uint8_t which) = 0;
    // One byte into the RAM data at the address.
    virtual bool writeByte(Address address, std::uint8_t value) = 0;
    virtual bool runFunctionBlock(const std::string& call) = 0;

    // The main window's caption.
    virtual void setMainCaption(const std::string& caption) = 0;
};

} // namespace plclink
