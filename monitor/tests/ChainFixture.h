// The chain of a test: the machine bus simulator and QelServer started for its fixture, and the
// shipped model pointed at them in the test's own folders, for a main form the test makes.
#pragma once

#include "monitor/Formmain.h"
#include "monitor/testing/FakeSystem.h"
#include "monitor/testing/OwnQueryPort.h"
#include "monitor/testing/RunAheadWhileDown.h"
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

// The simulator and QelServer of one fixture's cases: started for its first case, kept for the
// others (a case that stops the server starts it again), ended after its last.
struct Chain {
    testsupport::TempDir dir{"monitor_chain_test"};
    std::string serverDir = dir.file("server");
    quint16 serverPort = freePort();
    std::string bus = "tcp://127.0.0.1:" + std::to_string(freePort()) + "/can0";
    std::unique_ptr<SimulatorProcess> simulator;
    std::unique_ptr<ServerProcess> server;
};

struct ChainFixture : ::testing::Test {
    static void TearDownTestSuite() { s_chain.reset(); }

    void SetUp() override
    {
        testApp();
        std::filesystem::create_directories(monitorDir);
        // Also the runtime folder of its program.
        std::filesystem::permissions(monitorDir, std::filesystem::perms::owner_all);
        if (!s_chain) {
            ASSERT_NO_FATAL_FAILURE(startChain());
        }
        simulator = s_chain->simulator.get();
        server = s_chain->server.get();
        serverPort = s_chain->serverPort;
        if (!server->running()) {
            ASSERT_TRUE(server->start());
            ASSERT_TRUE(server->waitUntilListening(serverPort, 15000));
        }
        // What the simulator told an earlier case is not this case's.
        simulator->forgetOutput();

        // The shipped model, pointed at this test's server with a short request period.
        std::filesystem::copy_file(QEL_CONFIG_DIR "/JomMonitor.ini", files.programIni);
        platform::IniFile ini(files.programIni);
        ini.writeInteger("SERVER_1", "PORT", serverPort);
        ini.writeInteger("TIMER_INTERVAL", "REQUEST", kRequestMs);
        ini.writeString("PATHS", "BASE_DIR", dir.file("base"));
    }

    void startChain()
    {
        auto chain = std::make_unique<Chain>();
        std::filesystem::create_directories(chain->serverDir);
        std::filesystem::permissions(chain->serverDir, std::filesystem::perms::owner_all);
        chain->simulator =
            std::make_unique<SimulatorProcess>(chain->bus, QStringList{"--rate", "400"} + simulatorArgs());
        ASSERT_TRUE(chain->simulator->start());
        chain->server = std::make_unique<ServerProcess>(
            chain->serverDir, "[SERVER]\r\nPORT=" + std::to_string(chain->serverPort) +
                                  "\r\n[SERVICE_1]\r\nDRIVER=CC_QEL\r\nPORT=" + chain->bus + "\r\n");
        ASSERT_TRUE(chain->server->start());
        ASSERT_TRUE(chain->server->waitUntilListening(chain->serverPort, 15000));
        s_chain = std::move(chain);
    }

    // The main form on this chain, whose link comes up and back without waiting out the steps of
    // its cycle on the wall, as nothing can come while it is down.
    void makeMain()
    {
        test::giveOwnQueryPort(files);
        main = std::make_unique<TfrmMain>(
            files, os.services(), [](const QString&, const QString&) {}, runAhead);
    }

    // What the machine plays besides the built-in machine's rate (read once, at the start of the
    // fixture's first case).
    virtual QStringList simulatorArgs() { return {}; }

    bool allLive(bool valid) const
    {
        for (std::uint32_t id : kLiveIds) {
            const qel::TQelParam* p = main->qelManager()->GetObj(id);
            if (!p || p->Valid != valid)
                return false;
        }
        return true;
    }

    testsupport::TempDir dir{"monitor_chain_case"};
    FakeSystemServices os;
    std::string monitorDir = dir.file("monitor");
    MonitorFiles files{monitorDir + "/JomMonitor.ini", monitorDir + "/JomMonitor.cfg"};
    RunAheadWhileDown runAhead;
    quint16 serverPort = 0;
    SimulatorProcess* simulator = nullptr;
    ServerProcess* server = nullptr;
    std::unique_ptr<TfrmMain> main;

private:
    static inline std::unique_ptr<Chain> s_chain;
};

} // namespace monitor::test
