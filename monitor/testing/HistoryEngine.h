// A recording engine for the tests of the pages that read its histories: its folders in a
// temporary folder, no operation to resume, and every question answered OK.
#pragma once

#include "monitor/core/records/Storage.h"
#include "testsupport/TempDir.h"

#include <memory>
#include <span>
#include <string>

namespace monitor::test {

class HistoryEngine {
public:
    HistoryEngine(const qel::TQelManager& model, std::span<qel::TQelParam* const> recorded)
        : m_engine(std::make_unique<records::TFileStorage>(
              recorded,
              records::StoragePlace{m_dir.file("StorageData"),
                                    m_dir.file("Operations"),
                                    {m_dir.file("JomMonitor.cfg"), m_dir.file("JomMonitor.ini")},
                                    {}},
              records::StorageServices{model, records::systemLocalClock(), records::systemFreeSpace(), m_user}))
    {
    }

    records::TFileStorage& engine() { return *m_engine; }
    std::string operationFolder() const { return m_dir.file("Operations"); }

private:
    class AnswerOk final : public records::StorageOperator {
    public:
        int show(const records::StorageMessage&) override { return records::kAnswerOk; }
    };

    testsupport::TempDir m_dir{"monitor_history"};
    AnswerOk m_user;
    std::unique_ptr<records::TFileStorage> m_engine;
};

} // namespace monitor::test
