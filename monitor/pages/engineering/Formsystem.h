// The page "Система": ending the program with its end script, and the controller's command that
// keeps its current settings as its factory settings.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"

#include <cstdint>

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmSystem final : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormComputer>;

    static constexpr std::uint32_t kColor = 0x202020;

    TfrmSystem(Form form, const QString& caption, QWidget* parent);

    qel::TQelPanel* QelPanel3 = nullptr; // end the program
    qel::TQelPanel* QelPanel9 = nullptr; // save as factory settings

    void QelPanel3MouseUp();
    void QelPanel9MouseUp();

protected:
    void refreshPage() override {}

private:
    Form m_form;
};

} // namespace monitor
