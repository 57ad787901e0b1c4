// The main form with a recording engine where the file page would put its own, for the tests and
// benchmarks of the pages that read the histories; link monitor_app to use it.
#pragma once

#include "monitor/Formmain.h"
#include "monitor/testing/HistoryEngine.h"

#include <memory>

namespace monitor::test {

class RecordingMain final : public TfrmMain {
public:
    template <class... Args>
    explicit RecordingMain(Args&&... args) : TfrmMain(std::forward<Args>(args)...),
        m_engine(std::make_unique<HistoryEngine>(*m_pQelManager, RecordedObjects))
    {
    }
    ~RecordingMain() override = default;

    const records::TFileStorage* storage() const override { return &m_engine->engine(); }
    records::TFileStorage& engine() { return m_engine->engine(); }

private:
    std::unique_ptr<HistoryEngine> m_engine;
};

} // namespace monitor::test
