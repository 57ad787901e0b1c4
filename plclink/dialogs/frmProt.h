// "Bootstrap Protocol Handler": the three loader files of the bootstrap run; and "BootCmd", shown
// while a boot command is sent.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"
#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

namespace plclink {

class frmProt final : public QDialog {
public:
    explicit frmProt(QWidget* owner = nullptr);

    // A row's "...": the file dialog preset from the row's text; a chosen file goes into the row.
    void BrowseLoaderFile(int row);

    // OK, Cancel and the close box are refused while an operation runs (the cancel is requested).
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QLineEdit*, 3> m_fileTexts{};
};

// Its load clears the cancel request; OK and Esc close it and request the cancel.
class frmBoot final : public QDialog {
public:
    explicit frmBoot(QWidget* owner = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_ok;
};

} // namespace plclink
