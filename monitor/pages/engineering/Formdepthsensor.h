// The engineering page "Настройка датчика глубины": the four parameters that set up the depth
// sensor, each edited on the numeric input dialog and sent to the controller.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"

#include <vector>

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmDepthSensor final : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormPages>;

    static constexpr std::uint32_t kObjects[4] = {30, 31, 73, 74};

    TfrmDepthSensor(Form form, const QString& caption, QWidget* parent);

    std::vector<qel::TQelPanel*> valuePanels; // in the order of kObjects
    qel::TQelPanel* pBack = nullptr;

protected:
    void refreshPage() override;

private:
    Form m_form;
};

} // namespace monitor
