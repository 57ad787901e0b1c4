/*
 * Runs a page of stacked charts that share one time span. The operator picks a parameter from a
 * modal list, a frame is made for it, and a one-second timer has every frame rebuild its curve.
 * m_frames lists the open frames from top to bottom, while pGraph is their parent widget and owns
 * them. Adding, closing and loading charts each end with a new layout and an add button that
 * follows the limit. The constructor restores span and charts from the settings file, and the
 * destructor writes them back.
 */
#include "monitor/pages/charts/Formgraph.h"

#include "monitor/dialogs/Formlist.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/charts/ChartLineView.h"
#include "monitor/pages/charts/ChartSeries.h"
#include "monitor/pages/charts/Framegraph.h"
#include "monitor/pages/charts/GraphSettings.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"

#include <algorithm>
#include <string>

namespace monitor {

namespace {

constexpr std::uint32_t kAreaColor = 0x303030;
constexpr int kControlHeight = 64;
constexpr int kDesignWidth = 933;

} // namespace

TfrmGraph::TfrmGraph(Form form, const QString& caption, QWidget* parent) : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);
    pGraph = new QWidget(this);
    fillWithColor(*pGraph, kAreaColor);
    pControl = new QWidget(this);
    fillWithColor(*pControl, kAreaColor);
    p1 = makePageButton(pControl, {8, 4, 161, 56}, QStringLiteral("1"));
    pAdd = makePageButton(pControl, {764, 4, 157, 56}, QStringLiteral("Добавить..."));
    connect(p1, &qel::TQelControl::OnMouseUp, this, [this] { p1MouseUp(); });
    connect(pAdd, &qel::TQelControl::OnMouseUp, this, [this] { AddChart(); });

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TfrmGraph::Timer1Timer);
    Timer1.start();

    // A widget not yet shown gets no resize event, so the first layout is done by hand. It needs
    // the panels made above, and LoadCharts needs the height it gives pGraph.
    resizeEvent(nullptr);
    LoadCharts();
}

// The frames still exist here, as QWidget deletes its children only after this body, and
// SaveCharts reads each frame's object.
TfrmGraph::~TfrmGraph() { SaveCharts(); }

void TfrmGraph::resizeEvent(QResizeEvent*)
{
    pGraph->setGeometry(0, 0, width(), height() - kControlHeight);
    pControl->setGeometry(0, height() - kControlHeight, width(), kControlHeight);
    // Keeps the design's distance of 933 - 764 = 169 to the right edge: a page 1000 wide puts the
    // button at 831.
    pAdd->move(width() - (kDesignWidth - 764), pAdd->y());
    LayoutCharts();
}

void TfrmGraph::showEvent(QShowEvent* event)
{
    updateAddButton();
    MonitorPage::showEvent(event);
}

void TfrmGraph::refreshPage()
{
    if (!m_form.get<FormData>().qelManager())
        return;
    // Only the value fields follow the refresh event; the curves follow Timer1.
    for (TfrGraph* f : m_frames)
        f->pValue->UpdateControlData();
}

void TfrmGraph::Timer1Timer()
{
    for (TfrGraph* f : m_frames)
        f->UpdateChart();
}

void TfrmGraph::LayoutCharts()
{
    // Also keeps the division below from a count of 0.
    if (m_frames.empty())
        return;
    // One pixel less for each chart: three in a height of 600 get 199 each, which leaves 3 at the
    // bottom.
    const int h = pGraph->height() / static_cast<int>(m_frames.size()) - 1;
    int top = 0;
    for (TfrGraph* f : m_frames) {
        f->setGeometry(0, top, pGraph->width(), h);
        top += h;
        f->Chart->setBottomLabelFont(8, 0xFFFFFF);
    }
}

TfrGraph* TfrmGraph::makeFrame(const qel::TQelObj* obj)
{
    auto* frame = new TfrGraph(m_form.get<FormData>(), m_form.get<FormRecording>(), pGraph);
    frame->SetPage(this);
    frame->BindObject(obj);
    // A child added to a page already on screen stays hidden until it is shown.
    frame->show();
    return frame;
}

void TfrmGraph::updateAddButton() { pAdd->setEnabled(static_cast<int>(m_frames.size()) < kMaxCharts); }

const qel::TQelObj* TfrmGraph::chooseParameter()
{
    qel::TQelManager* model = m_form.get<FormData>().qelManager();
    if (!model)
        return nullptr;
    std::vector<std::string> names;
    model->GetExtraParamList(&names, qel::epSelectable);
    TfrmList list(nullptr);
    const QRect main = window()->geometry();
    list.setGeometry(main.left() + 4, main.top() + 49, main.width() - 8, 589);
    list.InitList(QStringLiteral("Выбор параметра для отображения"), names, 0);
    if (list.ShowModal() != 1 || list.m_ItemIndex < 0)
        return nullptr;
    return model->GetObj(list.m_ItemText.toStdString());
}

void TfrmGraph::AddChart()
{
    // The limit holds here too, whatever state the button is in.
    if (static_cast<int>(m_frames.size()) >= kMaxCharts)
        return;
    const qel::TQelObj* obj = chooseParameter();
    if (!obj)
        return;
    TfrGraph* frame = makeFrame(obj);
    m_frames.push_back(frame);
    LayoutCharts();
    updateAddButton();
    // Builds the first curve now instead of at the next tick of Timer1.
    frame->SetSpan(m_span);
}

void TfrmGraph::RemoveChart(TfrGraph* frame)
{
    const auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it != m_frames.end())
        m_frames.erase(it);
    updateAddButton();
}

void TfrmGraph::closeChart(TfrGraph* frame)
{
    RemoveChart(frame);
    frame->hide();
    // With no page set, further touches on the frame's header or "X" do nothing.
    frame->SetPage(nullptr);
    // The call comes from the frame's own button signal, so deleting at once would destroy the
    // sender while it is still in use.
    frame->deleteLater();
    LayoutCharts();
}

void TfrmGraph::p1MouseUp()
{
    std::vector<std::string> items;
    for (unsigned s : kChartSpans)
        items.push_back(std::to_string(s));
    TfrmList list(nullptr);
    const QRect main = window()->geometry();
    list.setGeometry(main.left() + (main.width() - 400) / 2, main.top() + (main.height() - 400) / 2, 400, 400);
    list.InitList(QStringLiteral("Выбор временного интервала"), items, 0);
    if (list.ShowModal() != 1 || list.m_ItemIndex < 0 || list.m_ItemIndex >= static_cast<int>(items.size()))
        return;
    // The items were filled in the order of kChartSpans, so the index picks the span: 2 gives 15
    // minutes.
    m_span = kChartSpans[static_cast<std::size_t>(list.m_ItemIndex)];
    for (TfrGraph* f : m_frames)
        f->SetSpan(m_span);
    showSpan();
}

void TfrmGraph::showSpan() { p1->SetText(QString::number(m_span) + QStringLiteral(" мин...")); }

void TfrmGraph::LoadCharts()
{
    const GraphSettings graph =
        readGraphSettings(platform::IniFile(m_form.get<FormData>().monitorFiles().settingsFile));
    m_span = graph.span;
    showSpan();
    const qel::TQelManager* model = m_form.get<FormData>().qelManager();
    for (std::int32_t id : graph.ids) {
        // A negative id, or one for which the model finds no object, is skipped.
        const qel::TQelObj* obj = model && id >= 0 ? model->GetObj(static_cast<std::uint32_t>(id)) : nullptr;
        if (!obj)
            continue;
        m_frames.push_back(makeFrame(obj));
        // The page is not visible during construction, so this only stores the span; the curve
        // comes once UpdateChart finds the frame visible.
        m_frames.back()->SetSpan(m_span);
    }
    LayoutCharts();
    updateAddButton();
}

void TfrmGraph::SaveCharts() const
{
    GraphSettings graph{m_span, {}};
    // Needs an object in each frame; AddChart and LoadCharts make no frame without one.
    for (const TfrGraph* f : m_frames)
        graph.ids.push_back(f->object()->Id);
    platform::IniFile settings(m_form.get<FormData>().monitorFiles().settingsFile);
    writeGraphSettings(settings, graph);
}

} // namespace monitor
