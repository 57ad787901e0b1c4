// "Command Processing": the commands of a run in a grid, each marked with its result as the run
// proceeds; stays on top of every window and open after the run.
#pragma once
#include "plclink/app/commands/CommandRun.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class frmShowWorkCmd final : public QDialog, public plclink::CommandProgressView {
public:
    explicit frmShowWorkCmd(QWidget* parent = nullptr);

    // Centred on the screen the first time.
    void openWindow() override;
    void ShowProcessing() override;
    void MarkCommandLine(int row, const std::string& text, std::uint32_t colour, bool bold) override;

    QTableWidget* fg1;
    QPushButton* CloseButton;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool m_placed = false;
};
