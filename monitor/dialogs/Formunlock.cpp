#include "monitor/dialogs/Formunlock.h"

#include "monitor/core/link/RefreshEvent.h"

#include <QBitmap>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace monitor {

namespace {

// An open padlock on an orange plate with "Разблокировать" under it.
QImage makeUnlockImage()
{
    QImage img(TfrmUnlock::kWidth, TfrmUnlock::kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient plate(0, 0, 0, img.height());
    plate.setColorAt(0, QColor(255, 160, 40));
    plate.setColorAt(1, QColor(190, 90, 0));
    p.setPen(QPen(QColor(80, 40, 0), 2));
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(1, 1, img.width() - 2, img.height() - 2), 20, 20);

    const QRectF body(img.width() / 2.0 - 30, 48, 60, 44);
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle; // open: its right leg stands clear of the body
    shackle.moveTo(body.left() + 12, body.top());
    shackle.lineTo(body.left() + 12, body.top() - 14);
    shackle.arcTo(QRectF(body.left() + 12, body.top() - 38, 36, 48), 180, -180);
    shackle.lineTo(body.left() + 48, body.top() - 22);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(body, 6, 6);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 100, img.width(), 40), Qt::AlignCenter, QStringLiteral("Разблокировать"));
    return img;
}

} // namespace

TfrmUnlock::TfrmUnlock(QWidget* mainForm, ModelOf model, const platform::Clock& clock)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_mainForm(mainForm),
      m_model(std::move(model)),
      m_clock(clock)
{
    setWindowOpacity(240.0 / 255.0);
    setFixedSize(kWidth, kHeight);
    // Outside the plate's rounded corners the screen behind shows: translucent where a compositor
    // blends windows, cut away by the window's shape where none does.
    setAttribute(Qt::WA_TranslucentBackground);
    const QImage plate = makeUnlockImage();
    setMask(QBitmap::fromImage(plate.createAlphaMask()));
    Image1 = new QLabel(this);
    Image1->setPixmap(QPixmap::fromImage(plate));
    Image1->setGeometry(rect());
    // The touch belongs to the form, which the picture fills.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool TfrmUnlock::event(QEvent* e)
{
    if (e->type() == kRefreshEvent) {
        refresh();
        return true;
    }
    return QWidget::event(e);
}

void TfrmUnlock::refresh()
{
    if (isVisible() || !m_gate.shouldShow(m_model(), m_clock.nowMs()))
        return;
    if (m_mainForm)
        move(m_mainForm->x() + 4, m_mainForm->y() + 55);
    show();
}

void TfrmUnlock::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Image1MouseUp();
}

void TfrmUnlock::Image1MouseUp()
{
    m_gate.touched(m_model(), m_clock.nowMs());
    hide();
}

} // namespace monitor
