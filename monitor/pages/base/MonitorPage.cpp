/*
 * Keeps a page the size of its parent by filtering the parent's resize events, and turns the
 * refresh event into a call of refreshPage.
 */
#include "monitor/pages/base/MonitorPage.h"

namespace monitor {

MonitorPage::MonitorPage(QString caption, QWidget* parent) : QWidget(parent), m_caption(std::move(caption))
{
    setWindowTitle(m_caption);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

bool MonitorPage::event(QEvent* e)
{
    if (e->type() == kRefreshEvent) {
        refreshPage();
        return true;
    }
    return QWidget::event(e);
}

bool MonitorPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, e);
}

} // namespace monitor
