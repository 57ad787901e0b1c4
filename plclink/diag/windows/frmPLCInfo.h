// "PLC Information": the bootloader, run-time system, application and link of the connected
// controller, read once while the window loads.
#pragma once
#include "plclink/diag/controller/PlcInformation.h"

#include <QDialog>

class QGroupBox;
class QPushButton;

class frmPLCInfo final : public QDialog {
public:
    explicit frmPLCInfo(QWidget* parent = nullptr);

    // Reads the controller and fills the fields; false when its identity could not be read.
    bool FillPlcInformation();

    QGroupBox* bootFrame = nullptr;
    QGroupBox* runtimeFrame = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showInformation(const plclink::PlcInformation& info);
};

namespace plclink::diag {

// The menu entry's hook: the window, not modal, unless the identity could not be read.
void ShowPlcInformationWindow(QWidget* owner);

} // namespace plclink::diag
