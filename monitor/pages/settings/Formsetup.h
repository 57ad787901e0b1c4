// The page "Установки": the limits of the machine's interlocks (load, load change, its rate,
// clamping pressure, tension), each a parameter written to the controller when edited, and the
// switch of the load-change interlock.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/settings/InterlockSettings.h"

#include <vector>

namespace qel {
class TQelControl;
class TQelPanel;
} // namespace qel

namespace monitor {

class CheckPicture;

class TfrmSetup final : public MonitorPage {
    Q_OBJECT
public:
    // clock: the millisecond ticks of the switch's hold-off.
    TfrmSetup(const FormData& form, const QString& caption, QWidget* parent,
              const platform::Clock& clock = platform::systemClock());

    CheckPicture* imMax = nullptr;

    // The panel of the page with this component name, or null.
    qel::TQelPanel* panel(const QString& name) const;

    void imMaxMouseUp();

protected:
    void refreshPage() override;

private:
    void panelMouseUp(qel::TQelPanel* pressed, InterlockEdit edit, std::uint32_t partner);

    std::vector<qel::TQelPanel*> m_panels;
    InterlockSwitch m_switch;
    const FormData& m_form;
};

} // namespace monitor
