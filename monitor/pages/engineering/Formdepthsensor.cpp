/*
 * Builds a column of parameter names with a touchable value beside each, both bound to the same
 * object id. A touch opens the editor for that value, and refreshPage makes the bound controls
 * take up the model's current data.
 */
#include "monitor/pages/engineering/Formdepthsensor.h"

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/panels/PageDialogs.h"
#include "qel/controls/Qelpanel.h"

namespace monitor {

TfrmDepthSensor::TfrmDepthSensor(Form form, const QString& caption, QWidget* parent)
    : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);
    qel::TQelManager* model = m_form.get<FormData>().qelManager();
    int top = 20;
    // The rows start at 20, 82, 184 and 246: a step of 62, with 40 more before the third.
    for (std::size_t i = 0; i < std::size(kObjects); ++i) {
        // A gap between the two pairs.
        if (i == 2)
            top += 40;
        makeBoundPanel(this, {20, top, 560, 56}, model, kObjects[i], qel::foName, false);
        // With its unit: a wheel circumference in the wrong unit puts every depth off.
        qel::TQelPanel* value =
            makeBoundPanel(this, {600, top, 300, 56}, model, kObjects[i], qel::foValueAndUnit, true);
        // The manager is asked for at the touch, not captured when the page is built.
        connect(value, &qel::TQelControl::OnMouseUp, this,
                [this, value] { editBoundParameter(*value, m_form.get<FormData>().qelManager(), *this); });
        valuePanels.push_back(value);
        top += 62;
    }
    pBack = makeBackToEngineeringButton(this, m_form.get<FormPages>());
}

void TfrmDepthSensor::refreshPage()
{
    if (!m_form.get<FormData>().qelManager())
        return;
    // Controls are found by type, so a panel added to the page is refreshed without being listed
    // here.
    for (qel::TQelControl* c : findChildren<qel::TQelControl*>())
        c->UpdateControlData();
}

} // namespace monitor
