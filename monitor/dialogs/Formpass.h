// The password dialog: a ten-digit keypad whose OK is usable only while the digits typed so far
// are the expected password. Result 1 (OK) or 8 ("X", or the third "Сброс").
#pragma once

#include "monitor/core/dialogs/PasswordPad.h"
#include "monitor/core/settings/PagePasswords.h"

#include <QDialog>

#include <array>
#include <string>

class QLineEdit;

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmPass final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 637;
    static constexpr int kPanelHeight = 271;

    // systemPassword: the stored form of the system password, expected unless SetPassword names
    // another.
    TfrmPass(QWidget* owner, const std::string& systemPassword);

    // The stored form of another password; a blank text keeps the system password.
    void SetPassword(const std::string& stored) { m_pad.SetPassword(stored); }
    int ShowModal() { return exec(); }

    QWidget* pPanel = nullptr;
    qel::TQelPanel* pCaption = nullptr;
    qel::TQelPanel* btnClose = nullptr;
    QLineEdit* edValue = nullptr;
    std::array<qel::TQelPanel*, 10> pDigits{}; // p0 .. p9, Tag 1 .. 10
    qel::TQelPanel* pOK = nullptr;
    qel::TQelPanel* pClear = nullptr;

    // A digit button with its Tag.
    void DigitClick(int tag);
    void pClearClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typed(const QString& character);
    void showPad();

    PasswordPad m_pad;
};

// The password of a guarded page asked for over the area that shows the page; true once given.
bool AskPagePassword(const PagePasswords& passwords, PagePassword which, const QWidget& area, QWidget* owner = nullptr);

} // namespace monitor
