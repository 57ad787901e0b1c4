// The page "Сообщения" and the program's event watcher: every 100 ms, shown or not, it looks at
// the parameters marked for events, lists the zones they enter and shows the queued pop-ups one
// at a time as self-closing message boxes.
#pragma once

#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/frame/EventWatcher.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;

namespace qel {
class TQelPanel;
}

namespace monitor {

class DrawGrid;

class TfrmMsgList final : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormPages>;

    static constexpr int kRowHeight = 31;

    TfrmMsgList(Form form, const QString& caption, QWidget* parent);
    ~TfrmMsgList() override;

    // The header row apart, so that it stays while the events page under it.
    DrawGrid* gHeader = nullptr;
    DrawGrid* gList = nullptr;
    QWidget* pBar = nullptr;
    QLabel* Label1 = nullptr;
    qel::TQelPanel* pDown = nullptr;
    qel::TQelPanel* pUp = nullptr;
    qel::TQelPanel* pAdd = nullptr;
    QTimer tmrAlarm;

    void tmrAlarmTimer();
    void pAddMouseUp();
    void pUpMouseUp();
    void pDownMouseUp();

    // Null when the form has no data model.
    const EventWatcher* watcher() const { return m_watcher.get(); }
    // The pop-up showing now, if any.
    TfrmMsg* popup() const { return m_popup; }

protected:
    void refreshPage() override {}
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    void ShowNextPopup();
    void ClearEvents();
    void showEvents();
    void gHeaderDrawCell(QPainter& canvas, int col, const QRect& cell);
    void gListDrawCell(QPainter& canvas, int col, int row, const QRect& cell);

    std::unique_ptr<EventWatcher> m_watcher;
    QPointer<TfrmMsg> m_popup;
    Form m_form;
};

} // namespace monitor
