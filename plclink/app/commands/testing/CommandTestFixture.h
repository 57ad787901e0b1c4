// What the command tests share: the start-up state on a headless main window, the user's key
// folder and the current folder in a temporary folder, and operations that record their calls.
#pragma once
#include "plclink/app/commands/CommandOperations.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/Lifecycle.h"
#include "plclink/link/base/Address.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/TestSerialPorts.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace plclink::test {

// Every call as its name (with its arguments after a blank); each outcome true unless the test sets it.
class RecordingOperations : public CommandOperations {
public:
    // In call order, failed operations included, so a test can compare the whole sequence.
    std::vector<std::string> calls;
    // Keyed by the name without arguments: "reset" sets the outcome of "reset 0" and "reset 2"
    // alike.
    std::map<std::string, bool> outcome;
    // Runs inside the named operation, before it returns (a cancel pressed meanwhile, a file loaded).
    std::map<std::string, std::function<void()>> during;
    // The file a load that succeeds gives.
    LoadedFile loaded;

    void sendControllerSelect(int kind) override { record("select " + std::to_string(kind)); }
    bool downloadControllerFile(const std::string& local, const std::string& name) override
    {
        return record("downloadFile " + local + " " + name);
    }
    bool uploadControllerFile(const std::string& name, const std::string& local) override
    {
        return record("uploadFile " + name + " " + local);
    }
    bool gotoBootloader() override { return record("gotoBootloader"); }
    bool gotoBootstrapLoader() override { return record("gotoBootstrapLoader"); }
    // The recorded name differs from the method name here, as with "load", "readMap" and "status";
    // outcome and during need the recorded one.
    bool reconnectToBootloader() override { return record("reconnect"); }
    std::optional<LoadedFile> loadDownloadFile() override
    {
        // A false outcome gives no file, though the call is still recorded.
        return record("load") ? std::optional<LoadedFile>(loaded) : std::nullopt;
    }
    bool download(const LoadedFile&) override { return record("download"); }
    bool readIdentityAndMemoryMap() override { return record("readMap"); }
    bool upload() override { return record("upload"); }
    bool verify(const LoadedFile&) override { return record("verify"); }
    bool hardwareTest(const std::string& command) override { return record("hardwareTest " + command); }
    bool addChecksumAnyFile() override { return record("addChecksumAnyFile"); }
    bool addChecksum() override { return record("addChecksum"); }
    bool identity() override { return record("identity"); }
    bool run() override { return record("run"); }
    bool stop() override { return record("stop"); }
    bool reset(int mode) override { return record("reset " + std::to_string(mode)); }
    bool setCanBaudrate(std::int16_t kbits) override { return record("setCanBaudrate " + std::to_string(kbits)); }
    bool setDownloadId(const std::string& id) override { return record("setDownloadId " + id); }
    bool setRs232Baudrate(std::uint8_t code) override { return record("setRs232Baudrate " + std::to_string(code)); }
    bool readPlcStatus() override { return record("status"); }
    bool clearStatistics(std::uint8_t which) override { return record("clearStatistics " + std::to_string(which)); }
    bool writeByte(Address address, std::uint8_t value) override
    {
        // The address is written in decimal: hexadecimal 82DAC0 appears as 8575680.
        return record("writeByte " + std::to_string(address) + " " + std::to_string(value));
    }
    bool runFunctionBlock(const std::string& call) override { return record("functionBlock " + call); }
    // Kept out of calls, so a caption change does not disturb the expected operation lists.
    void setMainCaption(const std::string& text) override { caption = text; }

    std::string caption;

private:
    // Notes the call, runs its hook, then looks up the outcome. The hook comes before the lookup
    // so that it can decide the result of the very call it runs in, such as a status read that
    // succeeds at the third request.
    bool record(const std::string& call)
    {
        calls.push_back(call);
        // Without a blank, find gives npos and substr takes the whole text.
        const std::string name = call.substr(0, call.find(' '));
        if (const auto it = during.find(name); it != during.end())
            it->second();
        // Looking up with find leaves an unset name out of the map, where operator[] would add it
        // as false.
        const auto it = outcome.find(name);
        return it == outcome.end() || it->second;
    }
};

// Separates a test from the process state it shares with others: globals, configuration folder and
// current folder are set before the test body, and the globals and the current folder are put back
// after it. The members exist before the constructor body runs, so the fake ports and window are
// in place when the defaults are set.
class CommandTest : public testing::Test {
protected:
    CommandTest()
    {
        ResetGlobalState();
        // The 1 overwrites a value already in the environment, so the user's own configuration
        // folder is not used.
        setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
        std::filesystem::current_path(folder.path());
        SetStartUpDefaults();
    }
    ~CommandTest() override
    {
        // Runs before the members are destroyed, so the process has left the temporary folder by
        // the time its TempDir goes.
        std::filesystem::current_path(m_startFolder);
        ResetGlobalState();
    }

    testsupport::TempDir folder{"plclink_commands"};
    TestSerialPorts ports;
    FakeMainWindow window;
    RecordingOperations operations;

private:
    // Initialised before the constructor body changes the current folder, so it holds the folder
    // to return to.
    std::filesystem::path m_startFolder = std::filesystem::current_path();
};

} // namespace plclink::test
