// The page "Инженерные настройки": the panel's and the controller's mode, the buttons that switch
// both to another injector head or to the test mode, the controller's factory reset and the
// engineering pages of the inputs and the depth sensor.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"

#include <array>

class QLabel;

namespace qel {
class TQelPanel;
}

namespace monitor {

struct ModeButton;

class TfrmIngMenu final : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormPages, FormLink, FormComputer>;

    TfrmIngMenu(Form form, const QString& caption, QWidget* parent);

    QLabel* lblCurCfg = nullptr;
    QLabel* lblControllerMode = nullptr;
    qel::TQelPanel* sert = nullptr;
    qel::TQelPanel* ing10 = nullptr;
    qel::TQelPanel* ing20 = nullptr;
    qel::TQelPanel* ing30 = nullptr;
    qel::TQelPanel* QelPanel2 = nullptr; // factory reset
    // The buttons of the pages "Аналоговые входы", "Частотные входы", "Настройка датчика глубины".
    std::array<qel::TQelPanel*, 3> pageButtons{};

    void sertMouseUp(const ModeButton& mode);
    void QelPanel2MouseUp();
    void QelPanel3MouseUp(const qel::TQelPanel* sender);

protected:
    void refreshPage() override;

private:
    // The queued command has left, or the operator is told that it could not be sent.
    bool commandSent(const QString& caption);
    int showMessage(const QString& caption, const QString& text, int style, int seconds);
    Form m_form;
};

} // namespace monitor
