// The about box, which is also the welcome screen, and the good-bye screen.
#pragma once
#include <QDialog>

class QPushButton;

namespace plclink::app {

class frmAbout final : public QDialog {
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QPushButton* OkButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* m_ok;
};

class frmClose final : public QDialog {
public:
    explicit frmClose(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace plclink::app
