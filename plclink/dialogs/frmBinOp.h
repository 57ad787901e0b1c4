// "Binary Options": the address range, bank switching and the application options of a binary file.
#pragma once
#include "plclink/dialogs/rules/BinOptionsForm.h"
#include "plclink/lifecycle/ProgramLink.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plclink {

class frmBinOp final : public QDialog {
public:
    explicit frmBinOp(QWidget* owner = nullptr);

    // Every way of closing ends here: the options are stored, or the cancel is requested.
    void done(int result) override;

private:
    void showForm();
    void readBoxes();

    BinOptionsForm m_form;
    bool m_okPressed = false;
    bool m_cancelPressed = false;
    QGroupBox* m_frame1;
    QGroupBox* m_frame2;
    QLineEdit* m_text1;
    QLineEdit* m_text2;
    QLineEdit* m_text3;
    QLineEdit* m_text4;
    QCheckBox* m_check1;
    QCheckBox* m_check2;
    QCheckBox* m_check3;
    QLabel* m_label4;
    QLabel* m_label5;
    QLabel* m_label6;
};

// Shows the dialog modally; the callers look at the cancel request afterwards.
void ShowBinOptionsDialog(QWidget* owner);

} // namespace plclink
