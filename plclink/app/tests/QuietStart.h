// A start-up for window tests: a program folder of its own whose DOWNLOAD.CFG turns "Welcome /
// Good-Bye" off, so a test's load shows no welcome screen; and a configuration that records its writes.
#pragma once
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/StartUpConfig.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/feedback/ControlNames.h"
#include "testsupport/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace plclink::test {

class RecordingConfig final : public StartUpConfig {
public:
    explicit RecordingConfig(std::vector<std::string>& written, bool welcome = false)
        : m_written(written), m_welcome(welcome)
    {
    }
    bool readConfigFile(const std::string&) override
    {
        gWelcomeGoodBye = m_welcome;
        return true;
    }
    std::optional<std::string> writeConfigFile(const std::string& path) override
    {
        m_written.push_back(path);
        return std::nullopt;
    }

private:
    std::vector<std::string>& m_written;
    bool m_welcome;
};

class ProgramFolder {
public:
    explicit ProgramFolder(bool withConfigFile = true)
    {
        if (withConfigFile)
            m_dir.write("DOWNLOAD.CFG", "/WELCOMEGOODBYE=0\r\n");
        SetAppFolder(m_dir.path().string());
    }
    ~ProgramFolder()
    {
        SetAppFolder(m_previousFolder);
        std::filesystem::current_path(m_previousCurrent);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const testsupport::TempDir& dir() const { return m_dir; }

private:
    std::string m_previousFolder = AppFolder();
    std::filesystem::path m_previousCurrent = std::filesystem::current_path();
    testsupport::TempDir m_dir{"plclink_app"};
};

} // namespace plclink::test
