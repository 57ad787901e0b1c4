// The page of an owner-drawn grid of names and values side by side in column pairs, two pairs
// on screen, paged a pair at a time by two buttons below; the summary and the state page.
#pragma once

#include "monitor/core/grid/SummaryLayout.h"
#include "monitor/pages/base/MonitorPage.h"

#include <QString>

#include <cstdint>

namespace qel {
class TQelPanel;
}

namespace monitor {

class DrawGrid;

// What one cell of the grid shows.
struct SummaryCell {
    std::uint32_t background = 0x000000;
    bool header = false;
    QString text;      // nothing drawn when empty
    int alignment = 0; // DrawCellText's
    std::uint32_t color = 0xFFFFFF;
};

class PairGridPage : public MonitorPage {
    Q_OBJECT
public:
    PairGridPage(const QString& caption, QWidget* parent);

    SummaryCell describeCell(int col, int row) const;

    DrawGrid* gList = nullptr;
    QWidget* pControl = nullptr;
    qel::TQelPanel* pLeft = nullptr;
    qel::TQelPanel* pRight = nullptr;

    void pLeftMouseUp();
    void pRightMouseUp();

protected:
    // How many items the grid holds; the derived page lays the grid out once it knows.
    virtual int itemCount() const = 0;
    // The name (even column) or value (odd column) of an item within the count; the background
    // is set already.
    virtual void describeItem(int col, int index, SummaryCell& cell) const = 0;
    void FormResize();

    void refreshPage() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayoutGrid();
    void gListDrawCell(QPainter& canvas, int col, int row, const QRect& cell);
    // The cells of the name and value pair that the cell at col belongs to.
    QRect pairRect(int col, const QRect& cell) const;
    void updatePaging();
    SummaryLayout layout() const;
};

} // namespace monitor
