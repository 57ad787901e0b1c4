// "File Options": which transfer areas of a file take part, and the CSV separator.
#pragma once
#include "plclink/dialogs/rules/FileOptionsForm.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace plclink {

class frmFiOp final : public QDialog {
public:
    explicit frmFiOp(QWidget* owner = nullptr);

private:
    void showForm();

    FileOptionsForm m_form;
    std::array<QCheckBox*, kFileOptionCount> m_checks{};
    QLineEdit* m_text1;
};

} // namespace plclink
