// The one message box of the monitor: five colour styles, the question buttons "Нет", "Да",
// "Отмена", and an automatic close that counts down on the OK button.
#pragma once

#include "monitor/core/dialogs/MsgBoxModel.h"

#include <QDialog>
#include <QString>
#include <QTimer>

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmMsg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 391;

    // An owner that is a MsgBoxOwner hears of every second of the countdown.
    explicit TfrmMsg(QWidget* owner);

    // Prepares the box; the caller then places it and calls ShowModal.
    void ShowMessage(const QString& caption, const QString& text, int style, int seconds);
    // The modal result: 1 OK (also "Да" and the end of the countdown), 2 cancel, 7 no, 8 "X".
    int ShowModal() { return exec(); }

    qel::TQelPanel* pBody = nullptr;
    qel::TQelPanel* pCaption = nullptr;
    qel::TQelPanel* pClose = nullptr;
    qel::TQelPanel* pNo = nullptr;
    qel::TQelPanel* pOk = nullptr;
    qel::TQelPanel* pCancel = nullptr;
    QTimer tmrOk;

    // Escape and the window manager's close end here.
    void reject() override { closeWith(dismissResult(m_countdown)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutButtons();
    void tmrOkTimer();
    void closeWith(MsgResult result) { done(static_cast<int>(result)); }

    MsgCountdown m_countdown;
};

} // namespace monitor
