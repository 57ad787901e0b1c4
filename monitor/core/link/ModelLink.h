// The data model as the data link sees it.
#pragma once

#include "monitor/core/link/LinkCycle.h"
#include "qel/model/Qelmanager.h"

namespace monitor {

class ModelLink final : public LinkModel {
public:
    explicit ModelLink(qel::TQelManager& manager) : m_manager(manager) {}
    void getData(std::vector<std::uint8_t>& block) override { m_manager.GetData(block); }
    void setData(std::span<const std::uint8_t> block) override { m_manager.SetData(block); }
    void disablePdo() override { m_manager.DisablePdo(); }

private:
    qel::TQelManager& m_manager;
};

} // namespace monitor
