// "Memory": the live memory viewer and editor. The window runs its read and write loop inside
// DoMemoryDump and only returns when it closes; its keys, clicks, menus and timers go to the model.
#pragma once
#include "plclink/diag/controller/MemoryDump.h"

#include <QDialog>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class frmDump final : public QDialog {
public:
    frmDump(plclink::MemoryDump& model, QWidget* parent = nullptr);

    // The window's whole life: log in, show, loop, close.
    void WorkDump();

    QPlainTextEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* MinusButton = nullptr;
    QPushButton* PlusButton = nullptr;
    QPushButton* OkButton = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* CloseButton = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    std::vector<QAction*> mnuMap;
    QAction* mnuHex = nullptr;
    QAction* mnuAsc = nullptr;
    QAction* mnuReal = nullptr;
    QAction* mnuCopyToClipBoard = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildAreaMenu();
    // Shows the model's text, caret and labels.
    void sync();
    void confirmAddress();

    plclink::MemoryDump& m_model;
    QMenu* m_mapMenu = nullptr;
    std::optional<plclink::Address> m_shownStart; // none: nothing shown yet
    bool m_unloading = false;
};

namespace plclink::diag {

// The memory menu entry's work, inside the busy state; true also when the login fails.
bool DoMemoryDump(QWidget* owner);

} // namespace plclink::diag
