// "RS232 Terminal": a raw terminal on the main window's RS232 port. Every 20 ms the bytes that
// arrived show as hex and as characters; Enter sends the send field's hex groups.
#pragma once
#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace platform {
class CommControl;
}

class frmSerTerminal final : public QWidget {
public:
    // Opens the selected interface; the port is the main window's RS232 control.
    frmSerTerminal(QWidget* owner, platform::CommControl& port);

    // The receive poll: nothing while an operation uses the port.
    void PollReceived();
    // The send field's bytes out, or "Wrong Input" at the first wrong group; the field is emptied.
    void SendText();

    QPlainTextEdit* RxText1 = nullptr;
    QPlainTextEdit* RxText2 = nullptr;
    QLineEdit* TxText = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closes at once, also while an operation runs; the port stays open.
    void closeEvent(QCloseEvent* event) override;

private:
    void clearClicked();
    static void addToPane(QPlainTextEdit* pane, std::string& text, const std::string& added);

    platform::CommControl& m_port;
    std::string m_hexText;
    std::string m_charText;
};

namespace plclink::diag {

// The menu entry's hook: one window at a time, a second choice brings it to the front.
void ShowSerTerminalWindow(QWidget* owner, platform::CommControl& port);

} // namespace plclink::diag
