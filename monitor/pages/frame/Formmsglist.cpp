/*
 * Runs the event watcher from a timer and shows what it collects. Each tick checks the parameters,
 * refreshes the list, the range label and the main form's event count, then lets the next pop-up
 * out if pop-ups are enabled. The watcher owns the events, while the grid fetches its cells
 * through draw callbacks. Paging, clearing and resizing therefore end in showEvents(), which
 * brings grid and label back in line. Without a data model there is no watcher and the list stays
 * empty.
 */
#include "monitor/pages/frame/Formmsglist.h"

#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/ArrowPicture.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/drawing/DrawGrid.h"
#include "qel/controls/Qelpanel.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>

namespace monitor {

namespace {

constexpr int kBarHeight = 64;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 56;
constexpr int kTimeWidth = 80;
constexpr int kNameWidth = 300;
constexpr std::uint32_t kHeaderColor = 0x808080;
constexpr std::uint32_t kOddRowColor = 0x201800;
constexpr std::uint32_t kEvenRowColor = 0x302000;

qel::TQelPanel* makeBarButton(QWidget* parent, const QString& text)
{
    return makePageButton(parent, {0, 0, kButtonWidth, kButtonHeight}, text);
}

} // namespace

TfrmMsgList::TfrmMsgList(Form form, const QString& caption, QWidget* parent)
    : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16); // 12 points on the 96 dpi screen
    font.setBold(true);
    gHeader = new DrawGrid(this);
    gList = new DrawGrid(this);
    for (DrawGrid* g : {gHeader, gList}) {
        g->setFont(font);
        g->setRowHeight(kRowHeight);
        g->setRowCount(1);
    }
    gHeader->setOnDrawCell([this](QPainter& c, int col, int, const QRect& r) { gHeaderDrawCell(c, col, r); });
    gList->setOnDrawCell([this](QPainter& c, int col, int row, const QRect& r) { gListDrawCell(c, col, row, r); });

    pBar = new QWidget(this);
    Label1 = new QLabel(pBar);
    QPalette label = Label1->palette();
    label.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(label);
    Label1->setFont(font);
    pDown = makeBarButton(pBar, {});
    pUp = makeBarButton(pBar, {});
    addArrowPicture(pDown, {21, 17}, ArrowDirection::Down);
    addArrowPicture(pUp, {21, 17}, ArrowDirection::Up);
    pAdd = makeBarButton(pBar, QStringLiteral("Очистить"));
    connect(pUp, &qel::TQelControl::OnMouseUp, this, [this] { pUpMouseUp(); });
    connect(pDown, &qel::TQelControl::OnMouseUp, this, [this] { pDownMouseUp(); });
    connect(pAdd, &qel::TQelControl::OnMouseUp, this, [this] { pAddMouseUp(); });

    if (const qel::TQelManager* model = m_form.get<FormData>().qelManager())
        m_watcher = std::make_unique<EventWatcher>(*model);
    tmrAlarm.setInterval(EventWatcher::kIntervalMs);
    connect(&tmrAlarm, &QTimer::timeout, this, &TfrmMsgList::tmrAlarmTimer);
    tmrAlarm.start();
    FormResize();
}

TfrmMsgList::~TfrmMsgList()
{
    tmrAlarm.stop();
    // The box is a child of the window, not of this page, so it is deleted here; if it has already
    // gone the QPointer is null, and deleting null does nothing.
    delete m_popup;
}

void TfrmMsgList::resizeEvent(QResizeEvent*) { FormResize(); }

void TfrmMsgList::FormResize()
{
    gHeader->setGeometry(0, 0, width(), kRowHeight);
    gList->setGeometry(0, kRowHeight, width(), height() - kBarHeight - kRowHeight);
    // The event column takes what is left, 1024 - 80 - 300 = 644 pixels at a width of 1024; the
    // max keeps a narrow page from giving a negative width.
    const std::vector<int> widths{kTimeWidth, kNameWidth, std::max(width() - kTimeWidth - kNameWidth, 0)};
    gHeader->setColumnWidths(widths);
    gList->setColumnWidths(widths);
    pBar->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
    const int middle = width() / 2;
    // The paging buttons stand 4 pixels either side of the middle: at a width of 1024, pUp starts
    // at 516 and pDown, 160 wide, at 348.
    pUp->move(middle + 4, 4);
    pDown->move(middle - 4 - pDown->width(), 4);
    pAdd->move(width() - 8 - pAdd->width(), 4);
    // Needs pDown's new position: 348 - 16 gives a width of 332, which ends 8 pixels before the
    // button.
    Label1->setGeometry(8, 0, pDown->x() - 16, kBarHeight);
    // A new height changes the number of rows that fit, and with it the range in the label.
    showEvents();
}

void TfrmMsgList::tmrAlarmTimer()
{
    if (!m_watcher)
        return;
    m_watcher->check();
    showEvents();
    // With pop-ups disabled check() still queues them; the limit of kMaxPopups keeps that queue
    // from growing.
    if (m_watcher->PopupsEnabled())
        ShowNextPopup();
}

void TfrmMsgList::showEvents()
{
    const int count = m_watcher ? static_cast<int>(m_watcher->events().size()) : 0;
    // An empty list keeps one row, which gListDrawCell paints as plain background.
    gList->setRowCount(std::max(count, 1));
    m_form.get<FormPages>().SetEventCount(count);
    Label1->setText(QString::fromStdString(eventsPagingText(gList->topRow(), gList->visibleRows(), count)));
    gList->update();
}

// One pop-up at a time: the next waits in the queue until the one showing has closed, however
// fast the values flap.
void TfrmMsgList::ShowNextPopup()
{
    // A closed box can live on until Qt deletes it, so visibility is tested as well as the
    // pointer.
    if (m_popup && m_popup->isVisible())
        return;
    const std::optional<stc_event> next = m_watcher->takePopup();
    if (!next)
        return;
    QWidget* form = window();
    auto* box = new TfrmMsg(form);
    // Nothing here waits for the box, so it has to free itself on closing; m_popup then turns null
    // on its own.
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QRect over = form->geometry();
    box->move(over.x() + (over.width() - box->width()) / 2, over.y() + (over.height() - box->height()) / 2);
    const PopupLook look = popupLook(next->Color);
    box->ShowMessage(QString::fromStdString(next->Name), QString::fromStdString(next->Text), look.style, look.seconds);
    // Modal to the operator, yet not a loop of its own: the watcher goes on meanwhile.
    box->show();
    m_popup = box;
}

void TfrmMsgList::pAddMouseUp() { ClearEvents(); }

void TfrmMsgList::ClearEvents()
{
    if (m_watcher)
        m_watcher->ClearEvents();
    // Set before showEvents(), which reads the top row. The watcher's remembered zones stay, so a
    // parameter still in its zone is not listed again right after clearing.
    gList->setTopRow(0);
    showEvents();
}

void TfrmMsgList::pUpMouseUp()
{
    gList->setTopRow(eventsPageUp(gList->topRow(), gList->visibleRows()));
    showEvents();
}

void TfrmMsgList::pDownMouseUp()
{
    const int count = m_watcher ? static_cast<int>(m_watcher->events().size()) : 0;
    gList->setTopRow(eventsPageDown(gList->topRow(), gList->visibleRows(), count));
    showEvents();
}

void TfrmMsgList::gHeaderDrawCell(QPainter& canvas, int col, const QRect& r)
{
    // Three titles for the three column widths set in FormResize; a further column needs an entry
    // in both.
    static const QString titles[] = {QStringLiteral("Время"), QStringLiteral("Параметр"), QStringLiteral("Событие")};
    const QRect area = r.adjusted(1, 1, -1, -1);
    canvas.fillRect(area, colorFromTColor(kHeaderColor));
    DrawCellText(canvas, area, titles[col], 1, 0x000000);
}

void TfrmMsgList::gListDrawCell(QPainter& canvas, int col, int row, const QRect& r)
{
    // Rows are counted with the header, so the first event's row is odd.
    canvas.fillRect(r, colorFromTColor((row + 1) % 2 == 1 ? kOddRowColor : kEvenRowColor));
    if (!m_watcher || row >= static_cast<int>(m_watcher->events().size()))
        return;
    // The newest event is at index 0, so a new one moves the others down by a row.
    const stc_event& e = m_watcher->events()[static_cast<std::size_t>(row)];
    switch (col) {
    case 0: DrawCellText(canvas, r, QString::fromStdString(e.Time), 1, 0xFFFFFF); break;
    case 1: DrawCellText(canvas, r, QString::fromStdString(e.Name), 0, e.Color); break;
    default: DrawCellText(canvas, r, QString::fromStdString(e.Text), 1, e.Color); break;
    }
}

} // namespace monitor
