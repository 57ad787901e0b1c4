/*
 * Shows one parameter as a chart under a header with its name, current value and a close button.
 * BindObject takes the parameter and sets header, axis limits and history. UpdateChart then copies
 * the history afresh, turns it into points, smooths them and hands the curve to the chart view; it
 * runs on each tick of the page's timer and whenever the span is set. Choosing another parameter
 * and closing both go through the page, so they need SetPage first.
 */
#include "monitor/pages/charts/Framegraph.h"

#include "monitor/core/records/Storage.h"
#include "monitor/core/records/format/LocalTime.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/charts/ChartLineView.h"
#include "monitor/pages/charts/Formgraph.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qel_obj.h"

namespace monitor {

namespace {

constexpr std::uint32_t kFrameColor = 0x303030;

} // namespace

TfrGraph::TfrGraph(const FormData& formData, const FormRecording& recording, QWidget* parent)
    : QWidget(parent), m_data(formData), m_recording(recording)
{
    resize(kWidth, kHeight);
    fillWithColor(*this, kFrameColor);

    Chart = new ChartLineView(this);

    pHeader = new qel::TQelPanel(this);
    pHeader->SetColorStart(0x404040);
    pHeader->SetColorEnd(0x000000);
    pHeader->SetAlpha(255);
    pHeader->SetGradientMode(qel::LinearGradientMode::LinearGradientModeVertical);
    pHeader->SetArcs(qel::DrawArcs{qel::DrawArc::TopLeft, qel::DrawArc::TopRight});
    pHeader->SetRadius(20);
    pHeader->SetFont({QStringLiteral("Arial"), 12, 0xFFFFFF, true}); // 16 pixels
    pHeader->SetTextAlign(qel::taMidLeft);
    pHeader->SetMouseEvent(true);

    btnClose = new qel::TQelPanel(pHeader);
    btnClose->SetColorStart(0xC88000);
    btnClose->SetColorEnd(0x664000);
    btnClose->SetAlpha(255);
    btnClose->SetGradientMode(qel::LinearGradientMode::LinearGradientModeVertical);
    btnClose->SetArcs(qel::DrawArcs{qel::DrawArc::TopRight});
    btnClose->SetRadius(17);
    btnClose->SetFont({QStringLiteral("Arial"), 12, 0xFFFFFF, true});
    btnClose->SetTextAlign(qel::taMidCenter);
    btnClose->SetText(QStringLiteral("X"));
    btnClose->SetMouseEvent(true);

    pValue = new qel::TQelPanel(pHeader);
    pValue->SetColorStart(0x404040);
    pValue->SetColorEnd(0x404040);
    pValue->SetAlpha(255);
    pValue->SetArcs(qel::DrawArcs::all());
    pValue->SetRadius(34);
    pValue->SetFont({QStringLiteral("Arial"), 14, 0xFFFFFF, true}); // 19 pixels
    pValue->SetTextAlign(qel::taMidCenter);
    // The panel finds its value through this manager and the id that BindObject sets.
    pValue->SetManager(m_data.qelManager());

    connect(pHeader, &qel::TQelControl::OnMouseUp, this, [this] { pHeaderMouseUp(); });
    connect(btnClose, &qel::TQelControl::OnMouseUp, this, [this] { btnCloseMouseUp(); });
}

void TfrGraph::resizeEvent(QResizeEvent*)
{
    // The design places for a 603 x 242 frame, the chart and header following its size.
    Chart->setGeometry(3, 43, width() - 6, height() - 47);
    pHeader->setGeometry(3, 3, width() - 6, 40);
    // Both places count from the header's right edge: a frame 603 wide has a header of 597, the
    // button at 468 and the value at 264, ending 6 pixels before it.
    btnClose->setGeometry(pHeader->width() - 129, 3, 126, 34);
    pValue->setGeometry(pHeader->width() - 333, 3, 198, 34);
}

bool TfrGraph::event(QEvent* e)
{
    if (e->type() == kRefreshEvent) {
        // Updates the value alone; the curve waits for UpdateChart.
        pValue->UpdateControlData();
        return true;
    }
    return QWidget::event(e);
}

void TfrGraph::BindObject(const qel::TQelObj* obj)
{
    // Null is kept as well, and UpdateChart then does nothing.
    m_obj = obj;
    if (!m_obj)
        return;
    // Remembered so that UpdateChart can notice a change of unit.
    m_unit = m_obj->UnitUser;
    pValue->SetQelObjId(static_cast<std::uint32_t>(m_obj->Id));
    pValue->SetQelObjProp(qel::foValueAndUnit);
    ShowHeader();
    SetAxisLimits();
    copyHistory();
}

void TfrGraph::ShowHeader() { pHeader->SetText(QStringLiteral("  ") + QString::fromStdString(m_obj->Name)); }

void TfrGraph::SetAxisLimits() { Chart->setAxisLimits(fixedAxisRange(*m_obj)); }

void TfrGraph::copyHistory()
{
    m_storage = m_recording.storage();
    // Without a storage m_history stays as it was, so UpdateChart tests m_storage before using it.
    if (m_storage)
        m_storage->GetHistory(m_obj, m_history);
}

void TfrGraph::SetSpan(unsigned minutes)
{
    // Stored even if UpdateChart returns early, so a hidden frame uses the new span once it is
    // visible.
    m_span = minutes;
    UpdateChart();
}

void TfrGraph::UpdateChart()
{
    // The curve is rebuilt whole from the history each time, so calls skipped while hidden lose
    // nothing.
    if (!isVisible() || !m_obj)
        return;
    const std::int64_t now = records::systemLocalClock().localMs();
    if (m_obj->UnitUser != m_unit) {
        m_unit = m_obj->UnitUser;
        ShowHeader();
        // fixedAxisRange scales with the object's multiplier, so the limits are worked out again
        // along with the unit.
        SetAxisLimits();
    }
    copyHistory();
    // The previous curve stays on the chart.
    if (!m_storage)
        return;
    ++m_rebuilds;
    m_points = chartPoints(*m_obj, m_history, m_span);
    // A span of 1 minute turns 60 points into 473 curve points, but the count passed stays 60,
    // because x runs in seconds. A span without values gives an empty curve.
    Chart->setCurve(smoothCurve(m_points, kChartSmoothingFactor), static_cast<int>(chartSeconds(m_span)), now);
}

void TfrGraph::pHeaderMouseUp()
{
    if (!m_page)
        return;
    if (const qel::TQelObj* obj = m_page->chooseParameter())
        BindObject(obj);
}

void TfrGraph::btnCloseMouseUp()
{
    if (m_page)
        m_page->closeChart(this);
}

} // namespace monitor
