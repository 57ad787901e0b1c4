// The chain of a test: the machine bus simulator and QelServer started for it, and the shipped
// model pointed at them in the test's own folders, for a main form the test makes.
#pragma once

#include "monitor/Formmain.h"
#include "monitor/testing/FakeSystem.h"
#include "monitor/testing/TestApp.h"
#include "monitor/tests/ChainRig.h"
#include "platform/ini/IniFile.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace monitor::test {

constexpr int kRequestMs = 300;
// The parameters of the shipped model that the simulator's devices play.
constexpr std::uint32_t kLiveIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 57};

struct ChainFixture : ::testing::Test {
    void SetUp() override
    {
        testApp();
        const quint16 hub = freePort();
        serverPort = freePort();
        bus = "tcp://127.0.0.1:" + std::to_string(hub) + "/can0";
        for (const std::string& d : {serverDir, monitorDir}) {
            std::filesystem::create_directories(d);
            // Also the runtime folder of its program.
            std::filesystem::permissions(d, std::filesystem::perms::owner_all);
        }

        // The shipped model, pointed at this test's server with a short request period.
        std::filesystem::copy_file(QEL_CONFIG_DIR "/JomMonitor.ini", files.programIni);
        platform::IniFile ini(files.programIni);
        ini.writeInteger("SERVER_1", "PORT", serverPort);
        ini.writeInteger("TIMER_INTERVAL", "REQUEST", kRequestMs);
        ini.writeString("PATHS", "BASE_DIR", dir.file("base"));

        simulator = std::make_unique<SimulatorProcess>(bus, QStringList{"--rate", "400"} + simulatorArgs());
        ASSERT_TRUE(simulator->start());
        server = std::make_unique<ServerProcess>(
            serverDir, "[SERVER]\r\nPORT=" + std::to_string(serverPort) + "\r\n[SERVICE_1]\r\nDRIVER=CC_QEL\r\nPORT=" +
                           bus + "\r\n");
        ASSERT_TRUE(server->start());
        ASSERT_TRUE(server->waitUntilListening(serverPort, 15000));
    }

    // The main form on this chain, whose link comes up and back without waiting out the steps of
    // its cycle on the wall, as nothing can come while it is down.
    void makeMain()
    {
        main = std::make_unique<TfrmMain>(files, os.services(), [](const QString&, const QString&) {});
        main->runLinkAheadWhileDown();
    }

    // What the machine plays besides the built-in machine's rate.
    virtual QStringList simulatorArgs() { return {}; }

    bool allLive(bool valid) const
    {
        for (std::uint32_t id : kLiveIds) {
            const qel::TQelParam* p = main->m_pQelManager->GetObj(id);
            if (!p || p->Valid != valid)
                return false;
        }
        return true;
    }

    testsupport::TempDir dir{"monitor_chain_test"};
    FakeSystemServices os;
    std::string serverDir = dir.file("server");
    std::string monitorDir = dir.file("monitor");
    MonitorFiles files{monitorDir + "/JomMonitor.ini", monitorDir + "/JomMonitor.cfg"};
    quint16 serverPort = 0;
    std::string bus;
    std::unique_ptr<SimulatorProcess> simulator;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<TfrmMain> main;
};

} // namespace monitor::test
