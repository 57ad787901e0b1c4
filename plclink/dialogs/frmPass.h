// "Password": the controller password and whether DOWNLOAD.CFG keeps it.
#pragma once
#include <QDialog>
#include <QLineEdit>

class QCheckBox;

namespace plclink {

// The password box: its keys, pastes and composed text go through the variant's rules, and typing
// overwrites.
class PasswordBox final : public QLineEdit {
public:
    explicit PasswordBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void type(const QString& text);
    void typeBackspace();
};

class frmPass final : public QDialog {
public:
    explicit frmPass(QWidget* owner = nullptr);

private:
    PasswordBox* m_text1;
    QCheckBox* m_check1;
};

} // namespace plclink
