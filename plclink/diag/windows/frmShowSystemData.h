// "System Data": the controller's system data block and communication settings block, field by
// field, read once while the window loads.
#pragma once
#include <QDialog>

class QPushButton;

class frmShowSystemData final : public QDialog {
public:
    explicit frmShowSystemData(QWidget* parent = nullptr);

    // Reads both blocks and fills the frames; false when neither could be read.
    bool FillSystemData();

    QPushButton* CloseButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};

namespace plclink::diag {

// The menu entry's hook, inside the connection the entry holds: the window, not modal, unless
// neither block could be read.
void ShowSystemDataWindow(QWidget* owner);

} // namespace plclink::diag
