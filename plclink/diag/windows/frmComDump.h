// "RS232 Dump": the last 100 frames of the serial links, one row each, refreshed while frames
// arrive. Frames are logged only while the window is open.
#pragma once
#include <QWidget>

class QPushButton;
class QTableWidget;
class QTimer;

class frmComDump final : public QWidget {
public:
    // Placed beside the owner (the main window), above all windows; logging starts.
    explicit frmComDump(QWidget* owner);

    // Refills the rows from the dump ring.
    void ShowComDump();
    int Fgi(int row, int column) const;

    QTableWidget* fg = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layOutColumns();
    void clearClicked();
};

namespace plclink::diag {

// The menu entry's hook: one window at a time, a second choice brings it to the front.
void ShowComDumpWindow(QWidget* owner);

} // namespace plclink::diag
