// The page "Сводка": every parameter marked for the summary, name and value side by side in
// two column pairs per screen, each value in its zone's colour, paged left and right.
#pragma once

#include "monitor/core/SummaryLayout.h"
#include "monitor/pages/MonitorPage.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace qel {
class TQelPanel;
class TQelManager;
} // namespace qel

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

class TfrmGeneralView final : public MonitorPage {
    Q_OBJECT
public:
    TfrmGeneralView(MainForm& main, const QString& caption, QWidget* parent);

    SummaryCell describeCell(int col, int row) const;
    const std::vector<std::string>& items() const { return m_list; }

    DrawGrid* gList = nullptr;
    QWidget* pControl = nullptr;
    qel::TQelPanel* pLeft = nullptr;
    qel::TQelPanel* pRight = nullptr;

    void pLeftMouseUp();
    void pRightMouseUp();

protected:
    void refreshPage() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutGrid();
    void FormResize();
    void gListDrawCell(QPainter& canvas, int col, int row, const QRect& cell);
    void updatePaging();
    SummaryLayout layout() const;

    qel::TQelManager* m_manager;
    std::vector<std::string> m_list;
};

} // namespace monitor
