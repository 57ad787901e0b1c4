// "Trace": starts, resets and reads back the trace handler in the controller.
#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class frmTrace final : public QWidget {
public:
    explicit frmTrace(QWidget* parent = nullptr);

    // Reads the handler's range into the boxes inside its own controller connection.
    void Form_Load();
    void resetTraceClicked();
    void startClicked();
    void refreshClicked();

    QLineEdit* Text1 = nullptr; // "Low Address"
    QLineEdit* Text2 = nullptr; // "High Address"
    QLineEdit* Text3 = nullptr; // "Trace Address"
    QLineEdit* Text4 = nullptr; // "Trace Count"
    QLineEdit* Text5 = nullptr; // "Before Start"
    QLabel* Label6 = nullptr;
    QPushButton* LoadHandlerButton = nullptr;
    QPushButton* ResetTraceButton = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* RefreshButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadHandlerClicked();
};
