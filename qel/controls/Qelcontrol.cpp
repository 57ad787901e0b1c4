#include "qel/controls/Qelcontrol.h"

#include "platform/gdiplus/Gdiplusext.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QThread>

#include <algorithm>
#include <memory>

namespace qel {

namespace {

// Exists only while a control does; its first control takes a use of the painting layer.
std::unique_ptr<std::vector<TQelControl*>> g_registry;

void sleepOnGuiThread(std::chrono::milliseconds ms) { QThread::msleep(static_cast<unsigned long>(ms.count())); }

} // namespace

TQelControl::TQelControl(QWidget* owner) : QWidget(owner), m_pressPause(sleepOnGuiThread)
{
    if (!g_registry) {
        g_registry = std::make_unique<std::vector<TQelControl*>>();
        gdiplus::GdiplusInit();
    }
    g_registry->push_back(this);
    // See-through: the control paints over whatever its parent painted, so rounded and
    // anti-aliased edges lie on the page background. Touches that no widget takes as touch
    // events arrive as plain mouse events.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setMouseTracking(true); // moves are reported without a pressed button too
}

TQelControl::~TQelControl()
{
    std::erase(*g_registry, this);
    if (g_registry->empty()) {
        g_registry.reset();
        gdiplus::GdiplusDone();
    }
}

std::vector<TQelControl*> TQelControl::LiveControls() { return g_registry ? *g_registry : std::vector<TQelControl*>{}; }

void GetBoundControls(const QWidget* form, std::vector<TQelControl*>* list)
{
    if (list == nullptr) {
        return;
    }
    list->clear();
    if (form == nullptr) {
        return;
    }
    for (TQelControl* c : form->findChildren<TQelControl*>()) {
        if (c->Manager() != nullptr && c->QelObjId() != 0 && c->QelObjProp() != foNone) {
            list->push_back(c);
        }
    }
}

void TQelControl::SetManager(TQelManager* manager)
{
    m_manager = manager;
    if (m_manager != nullptr) {
        UpdateControlData();
    }
}

void TQelControl::SetQelObjId(std::uint32_t id)
{
    if (id == m_qelObjId) {
        return;
    }
    m_qelObjId = id;
    UpdateControlData();
}

void TQelControl::SetQelObjProp(TQelObjProp prop)
{
    if (prop == m_qelObjProp) {
        return;
    }
    m_qelObjProp = prop;
    UpdateControlData();
}

void TQelControl::setMouseInside(bool inside)
{
    m_mouseInside = inside;
    if (inside) {
        MouseEnterUpdate();
    } else {
        MouseLeaveUpdate();
    }
}

void TQelControl::enterEvent(QEnterEvent*) { setMouseInside(true); }

void TQelControl::leaveEvent(QEvent*) { setMouseInside(false); }

void TQelControl::mousePressEvent(QMouseEvent* event)
{
    if (!acceptsPress()) {
        return;
    }
    const QPoint p = event->position().toPoint();
    QelMouseDown(event->button(), event->modifiers(), p.x(), p.y());
    m_pressPause(kPressPause);
    emit OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TQelControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!acceptsPress()) {
        return;
    }
    const QPoint p = event->position().toPoint();
    QelMouseUp(event->button(), event->modifiers(), p.x(), p.y());
    emit OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TQelControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // While a button is held Qt keeps the pointer's leave and enter until the release; a finger
    // that slides off must leave at once, so that its release is not taken as a press.
    if (event->buttons() != Qt::NoButton && rect().contains(p) != m_mouseInside) {
        setMouseInside(!m_mouseInside);
    }
    QelMouseMove(event->modifiers(), p.x(), p.y());
    emit OnMouseMove(this, event->modifiers(), p.x(), p.y());
}

bool TQelControl::event(QEvent* event)
{
    // Qt drops every mouse event of a disabled widget; a disabled control still reports moves.
    if (event->type() == QEvent::MouseMove && !isEnabled()) {
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void TQelControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        repaint(); // the disabled look shows at once
    }
}

} // namespace qel
