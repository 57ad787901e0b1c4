// A data model read from INI text on a clock the test drives, receiving values as the data
// link hands them in.
#pragma once

#include "platform/tick/Tick.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace monitor::test {

class DrivenModel {
public:
    explicit DrivenModel(const std::string& iniText, std::uint32_t startMs = 0) : clock(startMs)
    {
        model.SetIniFile(m_dir.writeWindows1251("model.ini", iniText));
    }

    void receive(std::uint32_t id, std::uint32_t raw)
    {
        std::vector<std::uint8_t> block;
        qel::appendQelMsg(block, {model.GetObj(id)->DataKey, raw});
        model.SetData(block);
    }
    void receive(std::uint32_t id, float value) { receive(id, std::bit_cast<std::uint32_t>(value)); }

    platform::ManualClock clock;
    qel::TQelManager model{clock};

private:
    testsupport::TempDir m_dir{"monitor_test"};
};

} // namespace monitor::test
