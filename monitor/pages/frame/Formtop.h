// The top bar: the power button, the recording, link and alarm indicators, the caption of the
// shown page and the clock.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/frame/RecordIndicator.h"

#include <QTimer>

class QLabel;

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmTop final : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormRecording, FormPages, FormLink, FormComputer>;

    static constexpr int kTimerMs = 480;

    TfrmTop(Form form, const QString& caption, QWidget* parent);

    qel::TQelPanel* QelPanel1 = nullptr;
    QLabel* imOff = nullptr;
    qel::TQelPanel* QelPanel2 = nullptr;
    QLabel* imRecord = nullptr;
    QLabel* imPause = nullptr;
    qel::TQelPanel* QelPanel3 = nullptr;
    QLabel* imDisconnect = nullptr;
    QLabel* imConnect = nullptr;
    qel::TQelPanel* pCaption = nullptr;
    qel::TQelPanel* QelPanel5 = nullptr;
    QLabel* imAlarm = nullptr;
    qel::TQelPanel* pDateTime = nullptr;
    qel::TQelPanel* pTime = nullptr;
    qel::TQelPanel* pDate = nullptr;
    QTimer Timer1;

    void Timer1Timer();
    // The power button: the question, then the shutdown.
    void QelPanel1MouseUp();

protected:
    void refreshPage() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();

    RecordIndicator m_record;
    Form m_form;
};

} // namespace monitor
