// "System Statistic": the controller's counters in the upper grid and, in variant 3, its system log
// in the lower grid, each with Clear and Reload; "Continuous" follows new log entries once a second.
#pragma once
#include "plclink/diag/LogEntry.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

class frmShowSystemStatistic final : public QDialog {
public:
    explicit frmShowSystemStatistic(QWidget* parent = nullptr);

    // Lays the window out for the protocol variant and loads both grids; false (the caller does not
    // show the window) when the first loading fails.
    bool Form_Load();
    // mode 0 both grids, 1 the counters, 2 the log.
    bool LoadStatisticWindow(std::uint8_t mode);
    // Adds the log entries written since the last reading and scrolls the newest into view.
    void UpdateLogContinuous();
    int Fgi1(int row, int column) const;
    int Fgi2(int row, int column) const;

    QTableWidget* fg1 = nullptr;
    QTableWidget* fg2 = nullptr;
    QPushButton* Clear1Button = nullptr;
    QPushButton* Reload1Button = nullptr;
    QPushButton* Clear2Button = nullptr;
    QPushButton* Reload2Button = nullptr;
    QCheckBox* ContinuousCheck1 = nullptr;
    QLabel* ContinuousLabel1 = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QFrame* Line1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut(bool withLog);
    void clearClicked(std::uint8_t selector);
    void saveClicked();
    void addLogRow(const plclink::DecodedLogEntry& entry);
};

namespace plclink::diag {

// The menu entry's hook: opens the window (not modal) over the owner unless its first loading fails.
void ShowSystemStatisticWindow(QWidget* owner);

} // namespace plclink::diag
