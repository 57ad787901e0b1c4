// A data model read from INI text on a clock the test drives, receiving values as the data
// link hands them in.
#pragma once

#include "monitor/testing/ModelValues.h"
#include "platform/tick/Tick.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <cstdint>
#include <string>

namespace monitor::test {

class DrivenModel {
public:
    explicit DrivenModel(const std::string& iniText, std::uint32_t startMs = 0) : clock(startMs)
    {
        model.SetIniFile(m_dir.writeWindows1251("model.ini", iniText));
    }

    void receive(std::uint32_t id, std::uint32_t raw) { receiveRaw(model, id, raw); }
    void receive(std::uint32_t id, float value) { receiveFloat(model, id, value); }

    platform::ManualClock clock;
    qel::TQelManager model{clock};

private:
    testsupport::TempDir m_dir{"monitor_test"};
};

} // namespace monitor::test
