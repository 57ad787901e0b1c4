// The engineering page "Настройка датчика глубины": the four parameters that set up the depth
// sensor, each edited on the numeric input dialog and sent to the controller.
#pragma once

#include "monitor/pages/base/MonitorPage.h"

#include <vector>

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmDepthSensor final : public MonitorPage {
    Q_OBJECT
public:
    static constexpr std::uint32_t kObjects[4] = {30, 31, 73, 74};

    TfrmDepthSensor(MainForm& main, const QString& caption, QWidget* parent);

    std::vector<qel::TQelPanel*> valuePanels; // in the order of kObjects
    qel::TQelPanel* pBack = nullptr;

protected:
    void refreshPage() override;
};

} // namespace monitor
