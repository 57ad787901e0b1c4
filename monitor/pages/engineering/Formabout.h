// The page "О программе": the program's version, the data-model file's and the controller's;
// the first time it is shown with the controller's version known, it warns once per run when
// that version is missing or does not match the file's.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"

#include <cstdint>

class QLabel;

namespace monitor {

class TfrmAbout final : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormLink>;

    TfrmAbout(Form form, const QString& caption, QWidget* parent);

    QLabel* lblVer = nullptr;
    QLabel* lblINI = nullptr;
    QLabel* lblGOX = nullptr;
    std::uint32_t ControllerVersion = 0;

protected:
    void refreshPage() override;

private:
    void warn(const QString& text);
    Form m_form;
};

} // namespace monitor
