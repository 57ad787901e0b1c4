// "Memory Settings": base and size of the memory areas, the map read from the controller, and the
// switch that turns that reading off.
#pragma once
#include "plclink/dialogs/rules/MemorySettingsForm.h"
#include "plclink/lifecycle/ProgramLink.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace plclink {

class frmMemorySettings final : public QDialog {
public:
    explicit frmMemorySettings(QWidget* owner = nullptr);

    // Every way of closing: refused while an operation runs (the cancel is requested); else the cancel request is cleared.
    void done(int result) override;

private:
    void showForm();
    void readBoxes();

    MemorySettingsForm m_form;
    std::array<QLineEdit*, kMemoryFrameCount> m_base{};
    std::array<QLineEdit*, kMemoryFrameCount> m_size{};
    QCheckBox* m_disableReading;
};

} // namespace plclink
