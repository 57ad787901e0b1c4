/*
 * Lays out the top bar and keeps it current from two sides. The timer tick reads the clock, the
 * link, the event count and the recording engine and shows or hides pictures to match;
 * refreshPage() updates the controls from the data model and copies the window title into the
 * caption. The pictures are made once, in the constructor, and ticks change just their visibility.
 * Releasing the first panel asks for confirmation before the main form's PowerOff() is called.
 */
#include "monitor/pages/frame/Formtop.h"

#include "monitor/core/records/Storage.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/frame/BarPictures.h"
#include "monitor/pages/frame/ClockText.h"
#include "qel/controls/Qelpanel.h"

#include <QLabel>

namespace monitor {

namespace {

constexpr int kIndicatorWidth = 88;
constexpr int kDateTimeWidth = 185;
constexpr std::uint32_t kPanelColor = 0x202020;
constexpr std::uint32_t kSeparatorColor = 0x404040;

qel::TQelPanel* makeBarPanel(QWidget* parent, const qel::TQelFont& font = {})
{
    auto* p = new qel::TQelPanel(parent);
    p->SetColorStart(kPanelColor);
    p->SetColorEnd(kPanelColor);
    p->SetAlpha(255);
    p->SetFont(font);
    p->SetTextAlign(qel::taMidCenter);
    return p;
}

// A picture centred on its panel; a touch on it is a touch on the panel.
QLabel* addPicture(qel::TQelPanel* panel, BarPicture picture, bool shown)
{
    auto* label = new QLabel(panel);
    // FormResize finds the pictures by this name to centre them; a label without it would stay in
    // the panel's corner.
    label->setObjectName(QStringLiteral("picture"));
    label->setPixmap(QPixmap::fromImage(makeBarPicture(picture)));
    label->resize(kBarPictureSize);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setVisible(shown);
    return label;
}

} // namespace

TfrmTop::TfrmTop(Form form, const QString& caption, QWidget* parent) : MonitorPage(caption, parent), m_form(form)
{
    // The separators between the panels are the bar itself showing through.
    fillWithColor(*this, kSeparatorColor);

    QelPanel1 = makeBarPanel(this);
    QelPanel1->SetMouseEvent(true);
    imOff = addPicture(QelPanel1, BarPicture::Off, true);
    QelPanel2 = makeBarPanel(this);
    imRecord = addPicture(QelPanel2, BarPicture::Record, false);
    imPause = addPicture(QelPanel2, BarPicture::Pause, false);
    QelPanel3 = makeBarPanel(this);
    imDisconnect = addPicture(QelPanel3, BarPicture::Disconnect, false);
    imConnect = addPicture(QelPanel3, BarPicture::Connect, false);
    pCaption = makeBarPanel(this, {QStringLiteral("Arial"), 14, 0xFFFFFF, true});
    QelPanel5 = makeBarPanel(this);
    imAlarm = addPicture(QelPanel5, BarPicture::Alarm, false);
    pDateTime = makeBarPanel(this);
    pTime = makeBarPanel(pDateTime, {QStringLiteral("Arial"), 18, 0xFFFFFF, false});
    pDate = makeBarPanel(pDateTime, {QStringLiteral("Arial"), 12, 0xC0C0C0, true});

    connect(QelPanel1, &qel::TQelControl::OnMouseUp, this, [this] { QelPanel1MouseUp(); });
    Timer1.setInterval(kTimerMs);
    connect(&Timer1, &QTimer::timeout, this, &TfrmTop::Timer1Timer);
    Timer1.start();
    FormResize();
    // The first tick is run by hand so that clock and indicators are set before the timer's first
    // interval has passed.
    Timer1Timer();
}

void TfrmTop::resizeEvent(QResizeEvent*) { FormResize(); }

void TfrmTop::FormResize()
{
    const int h = height();
    // The extra pixel is the separator: panels 88 wide start at 0, 89 and 178.
    const int step = kIndicatorWidth + 1;
    QelPanel1->setGeometry(0, 0, kIndicatorWidth, h);
    QelPanel2->setGeometry(step, 0, kIndicatorWidth, h);
    QelPanel3->setGeometry(2 * step, 0, kIndicatorWidth, h);
    // Placed from the right, each step reading the x of the one before, so the order matters. At a
    // width of 1024 the date and time start at 839, the alarm panel at 750 and the caption at 267
    // with 482 pixels left for it.
    pDateTime->setGeometry(width() - kDateTimeWidth, 0, kDateTimeWidth, h);
    QelPanel5->setGeometry(pDateTime->x() - step, 0, kIndicatorWidth, h);
    pCaption->setGeometry(3 * step, 0, QelPanel5->x() - 1 - 3 * step, h);
    // Relative to pDateTime, the parent. At a height of 64 the time gets 38 and the date the
    // remaining 26, so rounding loses no row.
    pTime->setGeometry(0, 0, kDateTimeWidth, h * 3 / 5);
    pDate->setGeometry(0, pTime->height(), kDateTimeWidth, h - pTime->height());
    // The search has to go down through the panels, whose children the pictures are. On a panel 88
    // wide a picture of 40 lands at 24.
    for (QLabel* picture : findChildren<QLabel*>(QStringLiteral("picture"))) {
        const QWidget* panel = picture->parentWidget();
        picture->move((panel->width() - picture->width()) / 2, (panel->height() - picture->height()) / 2);
    }
}

void TfrmTop::Timer1Timer()
{
    pTime->SetText(QString::fromStdString(currentTimeText()));
    pDate->SetText(QString::fromStdString(currentDateText()));

    // The socket itself, not the step of the link cycle: attempts that fail show as such.
    const bool connected = m_form.get<FormLink>().linkConnected();
    imConnect->setVisible(connected);
    imDisconnect->setVisible(!connected);

    // The events page sets this count, so clearing its list hides the sign at the next tick.
    imAlarm->setVisible(m_form.get<FormPages>().eventCount() != 0);

    const records::TFileStorage* engine = m_form.get<FormRecording>().storage();
    // Without an engine the state is nullopt and the && stops before the null pointer is used. The
    // tick comes before the two lines below, which show its outcome.
    m_record.tick(engine ? std::optional(engine->GetState()) : std::nullopt, engine && engine->OperationRecordsLost());
    imRecord->setVisible(m_record.recordShown());
    imPause->setVisible(m_record.pauseShown());
}

void TfrmTop::refreshPage()
{
    if (m_form.get<FormData>().qelManager())
        for (qel::TQelControl* c : findChildren<qel::TQelControl*>())
            c->UpdateControlData();
    const QString shown = window()->windowTitle();
    // Compared first so that an unchanged title does not set the text again at each refresh.
    if (pCaption->Text() != shown)
        pCaption->SetText(shown);
}

void TfrmTop::QelPanel1MouseUp()
{
    QWidget* form = window();
    TfrmMsg box(form);
    box.setGeometry(form->x() + 242, form->y() + 52, 542, 482);
    box.ShowMessage(QStringLiteral("Выключение"), QStringLiteral("Завершить работу ?"), 3, 0);
    // Any result other than 1 leaves the computer running.
    if (box.ShowModal() == 1)
        m_form.get<FormComputer>().PowerOff();
}

} // namespace monitor
