// The page "График": up to three charts stacked over each other, each the recent history of a
// parameter the operator picks, over a span of 1 to 60 minutes that all charts share; the
// charts and the span are kept in the operator settings file.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"

#include <QTimer>

#include <vector>

namespace qel {
class TQelObj;
class TQelPanel;
} // namespace qel

namespace monitor {

class TfrGraph;

class TfrmGraph final : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormRecording>;

    TfrmGraph(Form form, const QString& caption, QWidget* parent);
    ~TfrmGraph() override;

    const std::vector<TfrGraph*>& frames() const { return m_frames; }
    unsigned span() const { return m_span; }

    QWidget* pGraph = nullptr;
    QWidget* pControl = nullptr;
    qel::TQelPanel* p1 = nullptr;
    qel::TQelPanel* pAdd = nullptr;
    QTimer Timer1;

    void AddChart();
    void p1MouseUp();
    void Timer1Timer();
    void RemoveChart(TfrGraph* frame);
    // A frame's "X": out of the list at once, destroyed once the touch has been handled.
    void closeChart(TfrGraph* frame);
    // The operator's choice of a selectable parameter over the page area; null when none.
    const qel::TQelObj* chooseParameter();

protected:
    void refreshPage() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TfrGraph* makeFrame(const qel::TQelObj* obj);
    void LayoutCharts();
    void LoadCharts();
    void SaveCharts() const;
    void showSpan();
    void updateAddButton();

    std::vector<TfrGraph*> m_frames;
    unsigned m_span = 1;
    Form m_form;
};

} // namespace monitor
