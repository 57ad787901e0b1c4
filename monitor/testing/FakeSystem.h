// The operating system of the main window's tests: nothing is switched off or started, and the
// test says when the drives change and which are mounted.
#pragma once

#include "monitor/Formmain.h"
#include "platform/drives/DriveChanges.h"
#include "platform/system/SystemControl.h"

#include <functional>
#include <string>
#include <vector>

namespace monitor::test {

class FakeSystem final : public platform::SystemControl {
public:
    struct Start {
        std::string path;
        std::vector<std::string> args;
    };

    platform::SystemResult powerOff() override { return answer(powerOffs); }
    platform::SystemResult restart() override { return answer(restarts); }
    platform::SystemResult startProgram(const std::string& path, const std::vector<std::string>& args) override
    {
        starts.push_back({path, args});
        return {failure};
    }

    std::string failure;             // what every request answers; empty: taken
    std::function<void()> whenAsked; // runs inside each power-off or restart, before its answer
    int powerOffs = 0;
    int restarts = 0;
    std::vector<Start> starts;

private:
    platform::SystemResult answer(int& count)
    {
        ++count;
        if (whenAsked)
            whenAsked();
        return {failure};
    }
};

class FakeDrives final : public platform::DriveChanges {
public:
    void setChangeHandler(std::function<void()> handler) override { m_handler = std::move(handler); }
    std::vector<std::string> removableVolumes() const override { return volumes; }
    bool listened() const { return static_cast<bool>(m_handler); }
    void change()
    {
        if (m_handler)
            m_handler();
    }

    std::vector<std::string> volumes;

private:
    std::function<void()> m_handler;
};

struct FakeSystemServices {
    FakeSystem system;
    FakeDrives drives;
    SystemServices services() { return {system, drives}; }
};

} // namespace monitor::test
