/*
 * Builds the message box once and dresses it for each message: ShowMessage sets colours, texts,
 * countdown and visible buttons, after which ShowModal runs it. The panels are nested, the close
 * button in the caption and the caption in the body, so each is placed in its parent's
 * coordinates. Each button and the end of the countdown leave through closeWith, which turns a
 * MsgResult into the dialog's result. LayoutButtons runs after a change of size as well as of
 * visible buttons, because the places depend on both.
 */
#include "monitor/dialogs/Formmsg.h"

#include "monitor/dialogs/MsgBoxOwner.h"
#include "platform/gdiplus/Gdiplusext.h"
#include "qel/controls/Qelpanel.h"

#include <QPainterPath>
#include <QRegion>

namespace monitor {

namespace {

constexpr int kCaptionHeight = 40;
constexpr int kCloseWidth = 48;
constexpr int kCloseHeight = 34;
constexpr int kCornerRadius = 20;
// Just the upper corners are round. Body, caption and window mask share these arcs and the radius;
// if one differed, its edge would show at the corners.
constexpr gdiplus::DrawArcs kRoundedCorners{gdiplus::DrawArc::TopLeft, gdiplus::DrawArc::TopRight};

// The button flag goes to SetMouseEvent: true for the four panels that close the box, false for
// body and caption.
qel::TQelPanel* makePanel(QWidget* parent, const QString& text, qel::TTextAlign align, bool button)
{
    auto* p = new qel::TQelPanel(parent);
    p->SetAlpha(255);
    p->SetFont({QStringLiteral("Arial"), 14, 0xFFFFFF, true}); // 19 pixels
    p->SetText(text);
    p->SetTextAlign(align);
    p->SetMouseEvent(button);
    return p;
}

} // namespace

TfrmMsg::TfrmMsg(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setModal(true);
    // Outside the body's rounded corners the screen behind shows: translucent where a compositor
    // blends windows, cut away by the window's shape where none does.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
    pBody = makePanel(this, {}, qel::taMidCenter, false);
    pBody->SetArcs(kRoundedCorners);
    pBody->SetRadius(kCornerRadius);
    pCaption = makePanel(pBody, {}, qel::taMidLeft, false);
    pCaption->SetArcs(kRoundedCorners);
    pCaption->SetRadius(kCornerRadius);
    pClose = makePanel(pCaption, QStringLiteral("X"), qel::taMidCenter, true);
    pClose->SetPenWidth(1);
    pNo = makePanel(pBody, QStringLiteral("Нет"), qel::taMidCenter, true);
    pOk = makePanel(pBody, QStringLiteral("OK"), qel::taMidCenter, true);
    pCancel = makePanel(pBody, QStringLiteral("Отмена"), qel::taMidCenter, true);

    connect(pOk, &qel::TQelControl::OnMouseUp, this, [this] { closeWith(MsgResult::Ok); });
    connect(pCancel, &qel::TQelControl::OnMouseUp, this, [this] { closeWith(MsgResult::Cancel); });
    connect(pNo, &qel::TQelControl::OnMouseUp, this, [this] { closeWith(MsgResult::No); });
    connect(pClose, &qel::TQelControl::OnMouseUp, this, [this] { closeWith(MsgResult::Close); });

    tmrOk.setInterval(MsgCountdown::kFirstIntervalMs);
    connect(&tmrOk, &QTimer::timeout, this, &TfrmMsg::tmrOkTimer);
}

void TfrmMsg::ShowMessage(const QString& caption, const QString& text, int style, int seconds)
{
    // The style gives the colours and also says whether the message is a question.
    const MsgStyle& s = msgStyle(style);
    pBody->SetColorStart(s.dark);
    pBody->SetColorEnd(s.dark);
    pBody->SetPenColor(s.dark);
    for (qel::TQelPanel* b : {pOk, pNo, pCancel, pCaption}) {
        b->SetColorStart(s.light);
        b->SetColorEnd(s.dark);
        b->SetPenColor(s.dark);
    }
    // Copied from the OK button, so it has to follow the loop that colours it.
    pClose->SetColorStart(pOk->ColorStart());
    pClose->SetColorEnd(pOk->ColorEnd());
    pClose->SetPenColor(0xFFFFFF);
    // findChildren searches all levels, so the nested caption and close button get the text colour
    // too. Only the colour changes; face and size stay as makePanel set them.
    for (qel::TQelPanel* p : findChildren<qel::TQelPanel*>()) {
        qel::TQelFont f = p->Font();
        f.Color = s.text;
        p->SetFont(f);
    }
    pBody->SetText(text);
    m_countdown.start(seconds);
    // The countdown itself decides whether the given seconds start it. If not, a timer left from
    // an earlier message is stopped.
    if (m_countdown.running()) {
        tmrOk.setInterval(m_countdown.intervalMs());
        tmrOk.start();
    } else {
        tmrOk.stop();
    }
    pCaption->SetText(QStringLiteral("  ") + caption);
    pNo->setVisible(s.question);
    pCancel->setVisible(s.question);
    if (s.question)
        pOk->SetText(QStringLiteral("Да"));
    LayoutButtons();
}

void TfrmMsg::resizeEvent(QResizeEvent*)
{
    pBody->setGeometry(rect());
    gdiplus::GraphicsPath shape;
    gdiplus::AddRoundRectPath(shape, kCornerRadius, kRoundedCorners, 0, 0, float(width()), float(height()));
    // The curve is flattened to a polygon with whole-pixel points, as a QRegion takes no path.
    setMask(QRegion(shape.painterPath().toFillPolygon().toPolygon()));
    pCaption->setGeometry(0, 0, width(), kCaptionHeight);
    // As far in from the right as from the top, and a little more, so the button's square corner
    // stays inside the strip's rounded one.
    const int closeMargin = (kCaptionHeight - kCloseHeight) / 2;
    // The margin is (40 - 34) / 2 = 3, so at width 550 the button starts at 550 - 48 - 6 = 496 and
    // leaves 6 pixels on the right.
    pClose->setGeometry(width() - kCloseWidth - 2 * closeMargin, closeMargin, kCloseWidth, kCloseHeight);
    LayoutButtons();
}

void TfrmMsg::LayoutButtons()
{
    // isVisibleTo, not isVisible: ShowMessage gets here while the dialog is still hidden, when
    // isVisible is false for every child.
    const bool question = pNo->isVisibleTo(this) || pCancel->isVisibleTo(this);
    const auto places = layoutMsgButtons(question, width(), height());
    // Matched to the places by index, so the order has to be that of layoutMsgButtons.
    qel::TQelPanel* buttons[] = {pNo, pOk, pCancel};
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].visible)
            buttons[i]->setGeometry(places[i].left, places[i].top, places[i].width, places[i].height);
}

void TfrmMsg::tmrOkTimer()
{
    const MsgCountdown::Tick tick = m_countdown.tick();
    pOk->SetText(QString::fromStdString(tick.okText));
    // The wait is asked for again after every tick, since the first one has an interval of its
    // own.
    tmrOk.setInterval(m_countdown.intervalMs());
    // Without a parent, or with one of another kind, the cast gives null and the refresh is
    // skipped.
    if (auto* owner = dynamic_cast<MsgBoxOwner*>(parentWidget()))
        owner->RefreshFilePage();
    if (tick.close) {
        tmrOk.stop();
        closeWith(MsgResult::Ok);
    }
}

} // namespace monitor
