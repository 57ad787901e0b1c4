// The list dialog's grid: one selected row that the arrow keys move and a tap sets, kept in
// view; a tap that moved the selection is reported when the finger lifts.
#pragma once

#include "monitor/pages/drawing/DrawGrid.h"

namespace monitor {

class ListGrid final : public DrawGrid {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent = nullptr);

    // -1: none; otherwise kept within the rows.
    void setSelectedRow(int row);
    int selectedRow() const { return m_selected; }

signals:
    void tapped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void keepSelectionInView();

    int m_selected = -1;
    bool m_tapMoved = false;
};

} // namespace monitor
