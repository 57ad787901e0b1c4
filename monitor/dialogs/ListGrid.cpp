/*
 * Adds a single selection to DrawGrid: arrow keys and taps both go through setSelectedRow, which
 * clamps the row, scrolls it into view and repaints.
 */
#include "monitor/dialogs/ListGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace monitor {

ListGrid::ListGrid(QWidget* parent) : DrawGrid(parent) {}

void ListGrid::setSelectedRow(int row)
{
    m_selected = row < 0 || rowCount() == 0 ? -1 : std::min(row, rowCount() - 1);
    keepSelectionInView();
    update();
}

void ListGrid::keepSelectionInView()
{
    if (m_selected < 0)
        return;
    // Scrolls no further than needed: with rows 0 to 4 in view, selecting row 9 makes 9 - 5 + 1 =
    // 5 the top row.
    if (m_selected < topRow())
        setTopRow(m_selected);
    else if (m_selected >= topRow() + visibleRows())
        setTopRow(m_selected - visibleRows() + 1);
}

void ListGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        setSelectedRow(std::max(m_selected - 1, 0));
    else if (event->key() == Qt::Key_Down)
        setSelectedRow(m_selected + 1);
    else
        DrawGrid::keyPressEvent(event);
}

void ListGrid::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    // A press on the row already selected, or below the last one, leaves this false, so its
    // release reports nothing.
    m_tapMoved = row >= 0 && row < rowCount() && row != m_selected;
    if (m_tapMoved)
        setSelectedRow(row);
}

void ListGrid::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_tapMoved)
        return;
    m_tapMoved = false;
    emit tapped();
}

} // namespace monitor
