// "System Statistic": the controller's counters in the upper grid and, in variant 3, its system log
// in the lower grid, each with Clear and Reload; "Continuous" follows new log entries once a second.
// A click on a log entry's value looks its address up in the run-time system's map listing or the
// application's list file, which the two list-file buttons choose.
#pragma once
#include "plclink/diag/log/LogEntry.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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
    // A click on the log grid's cell: the address of a "Value 1" or "Value 2" cell is looked up.
    void logCellClicked(int row, int column);

    // The input box for an empty value cell (prompt, title, default); none when cancelled.
    std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)> inputBox;

    QTableWidget* fg1 = nullptr;
    QTableWidget* fg2 = nullptr;
    QPushButton* Clear1Button = nullptr;
    QPushButton* Reload1Button = nullptr;
    QPushButton* Clear2Button = nullptr;
    QPushButton* Reload2Button = nullptr;
    QCheckBox* ContinuousCheck1 = nullptr;
    QLabel* ContinuousLabel1 = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* RTSListFileButton = nullptr;
    QPushButton* CoDeSysListfileButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QFrame* Line1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut(bool withLog);
    void clearClicked(std::uint8_t selector);
    void saveClicked();
    // The Open dialog for one of the two list-file settings, preset with its file.
    void chooseListFile(std::string& setting);
    void addLogRow(const plclink::DecodedLogEntry& entry);
};

namespace plclink::diag {

// The menu entry's hook: opens the window (not modal) over the owner unless its first loading fails.
void ShowSystemStatisticWindow(QWidget* owner);

} // namespace plclink::diag
