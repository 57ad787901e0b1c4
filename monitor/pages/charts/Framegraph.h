// One chart of the chart page: the recent one-second history of one parameter as a line over
// the page's span, newest second at the left, with the parameter's name, its current value
// and unit above; touching the name picks another parameter, "X" closes the chart.
#pragma once

#include "monitor/pages/charts/ChartSeries.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel {
class TQelObj;
class TQelPanel;
} // namespace qel

namespace monitor {

namespace records {
class TFileStorage;
}

class ChartLineView;
class FormData;
class FormRecording;
class TfrmGraph;

class TfrGraph final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 603;
    static constexpr int kHeight = 242;

    TfrGraph(const FormData& formData, const FormRecording& recording, QWidget* parent);

    void SetPage(TfrmGraph* page) { m_page = page; }
    void BindObject(const qel::TQelObj* obj);
    void SetSpan(unsigned minutes);
    // Every second: the line rebuilt from the history, while the page is showing.
    void UpdateChart();

    const qel::TQelObj* object() const { return m_obj; }
    unsigned span() const { return m_span; }
    // The points of the last rebuild, newest first, and how many rebuilds there were.
    const std::vector<ChartPoint>& points() const { return m_points; }
    int rebuilds() const { return m_rebuilds; }

    ChartLineView* Chart = nullptr;
    qel::TQelPanel* pHeader = nullptr;
    qel::TQelPanel* btnClose = nullptr;
    qel::TQelPanel* pValue = nullptr;

    void pHeaderMouseUp();
    void btnCloseMouseUp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* e) override;

private:
    void ShowHeader();
    void SetAxisLimits();
    void copyHistory();

    const FormData& m_data;
    const FormRecording& m_recording;
    TfrmGraph* m_page = nullptr;
    const qel::TQelObj* m_obj = nullptr;
    std::string m_unit;
    std::vector<std::optional<std::int32_t>> m_history; // none: no value that second
    const records::TFileStorage* m_storage = nullptr;
    unsigned m_span = 1;
    std::vector<ChartPoint> m_points;
    int m_rebuilds = 0;
};

} // namespace monitor
