// "Breakpoints": the lines of a list file from a POU's heading on, of which the marked ones become
// breakpoints of the breakpoint handler in the controller.
#pragma once
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class frmBreakList final : public QWidget {
public:
    explicit frmBreakList(QWidget* parent = nullptr);

    // The list file's lines from the POU's heading into the grid; every mark cleared.
    void fillGrid();
    void loadListFile(const std::string& path);
    void toggleMark(int row);
    bool isMarked(int row) const;
    std::vector<std::string> markedRows() const;
    void setBreakpointsClicked();
    int Fgi(int r, int c) const;

    std::string listFile;
    std::string pou = "PLC_PRG";
    std::int32_t programId = 0;

    QTableWidget* fg = nullptr;
    QPushButton* LoadHandlerButton = nullptr;
    QPushButton* LoadLstButton = nullptr;
    QPushButton* SelectPOUButton = nullptr;
    QPushButton* SetBreakpointsButton = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadLstClicked();
    void selectPouClicked();
    bool chooseListFile();
};
