// The diagnosis tests' fixture: a simulated controller on RS232, the program folder in a fresh
// temporary folder, and the log ring and statistics block written into the simulator's RAM.
#pragma once
#include "plclink/link/base/FilePaths.h"
#include "plclink/testing/ServicesOnSim.h"
#include "testsupport/TempDir.h"

#include <string>
#include <vector>

namespace plclink::test {

class DiagnosisOnSim : public ServicesOnSim {
protected:
    DiagnosisOnSim() : m_folder(AppFolder()) { SetAppFolder(dir.path().string()); }
    ~DiagnosisOnSim() override { SetAppFolder(m_folder); }

    void startVariant(int variant)
    {
        start(variantConfig(variant));
        connect();
    }

    const sim::controller::MemoryLayout layout() { return model().memoryLayout(); }

    void writeLogHeader(std::uint32_t writeOffset, std::uint32_t fillCount)
    {
        sim::controller::Bytes words;
        sim::controller::putLe32(words, writeOffset);
        sim::controller::putLe32(words, fillCount);
        ASSERT_TRUE(model().writeMemory(sim::controller::AreaCode::RamData, layout().systemLogAddress + 8, words));
    }
    // Entries one after the other from the ring position.
    void writeLogEntries(std::uint32_t position, const std::vector<sim::controller::Bytes>& entries)
    {
        for (const auto& entry : entries) {
            ASSERT_TRUE(model().writeMemory(sim::controller::AreaCode::RamData,
                                            layout().systemLogAddress + 16 + position, entry));
            position += static_cast<std::uint32_t>(entry.size());
        }
    }
    void writeStatistics(const std::vector<std::pair<std::uint32_t, sim::controller::Bytes>>& fields)
    {
        ASSERT_TRUE(model().writeMemory(sim::controller::AreaCode::RamData, layout().statisticAddress,
                                        sim::controller::Bytes(76, 0)));
        for (const auto& [offset, bytes] : fields)
            ASSERT_TRUE(
                model().writeMemory(sim::controller::AreaCode::RamData, layout().statisticAddress + offset, bytes));
    }

    // An 8-byte entry (16 bytes with the two data words) stamped with the seconds.
    static sim::controller::Bytes entry(int code, int sub, std::uint32_t seconds, bool words = false,
                                        std::uint32_t word1 = 0, std::uint32_t word2 = 0)
    {
        sim::controller::Bytes b{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(sub)};
        sim::controller::putLe32(b, seconds);
        sim::controller::putLe16(b, 0);
        if (words) {
            sim::controller::putLe32(b, word1);
            sim::controller::putLe32(b, word2);
        }
        return b;
    }
    static sim::controller::Bytes le32(std::uint32_t value)
    {
        sim::controller::Bytes b;
        sim::controller::putLe32(b, value);
        return b;
    }
    static sim::controller::Bytes le16(std::uint32_t value)
    {
        sim::controller::Bytes b;
        sim::controller::putLe16(b, value);
        return b;
    }

    // A text file of the lines, each ended by CR LF, in the test's folder; its path.
    std::string writeFile(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return dir.write(name, text);
    }

    testsupport::TempDir dir{"diag_sim"};

private:
    std::string m_folder;
};

} // namespace plclink::test
