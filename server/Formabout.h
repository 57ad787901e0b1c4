// The about box: borderless, closed by a mouse press or any key.
#pragma once

#include <QDialog>

class QLabel;

namespace server {

class TfrmAbout : public QDialog {
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    QLabel* lblAppName;
    QLabel* lblAppVer;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace server
