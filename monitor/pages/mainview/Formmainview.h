// The page "Главное", shown first: the load gauge, depth and speed with the speed's direction
// arrow, the button that zeroes load and depth, and eight boxes whose parameters the operator
// chooses by touching them, kept in the operator settings file.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/mainview/MainView.h"

#include <vector>

class QLabel;

namespace qel {
class TQelControl;
class TQelGauge;
class TQelManager;
class TQelPanel;
} // namespace qel

namespace monitor {

class TfrmMainView final : public MonitorPage {
    Q_OBJECT
public:
    static constexpr int kGaugeLeft = 242;
    static constexpr int kGaugeTop = 4;
    static constexpr int kGaugeWidth = 542;
    static constexpr int kGaugeHeight = 484;

    TfrmMainView(const FormData& form, const QString& caption, QWidget* parent);
    ~TfrmMainView() override;

    qel::TQelGauge* QelGauge1 = nullptr;
    std::vector<qel::TQelPanel*> boxes; // Pan1 .. Pan8
    qel::TQelPanel* pDepthValue = nullptr;
    qel::TQelPanel* pDepthUnit = nullptr;
    qel::TQelPanel* pSpeedValue = nullptr;
    qel::TQelPanel* pSpeedUnit = nullptr;
    qel::TQelPanel* QelPanel1 = nullptr;
    QLabel* imUp = nullptr;
    QLabel* imDown = nullptr;
    QLabel* imReset = nullptr;

    // The panel of the page with this component name, or null.
    qel::TQelPanel* panel(const QString& name) const;
    const ZeroButton& zeroButton() const { return m_zero; }

    void Pan1MouseUp(qel::TQelControl* sender);
    void imResetMouseDown();
    void imResetMouseUp();

protected:
    void refreshPage() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void makeBox(const char* name, int left, int top, int radius, int unitHeight, const char* const (&children)[3]);
    qel::TQelPanel* addPanel(QWidget* parent, const char* name, QRect at, std::uint32_t id);
    void showZeroLook();
    PanelBindings bindings() const;
    void LoadMainView();
    void SaveMainView();

    qel::TQelManager* manager() const;
    std::vector<qel::TQelPanel*> m_panels; // every panel, in the order of the section
    ZeroButton m_zero;
    ZeroButton::Look m_shownLook = ZeroButton::Look::Normal;
    const FormData& m_form;
};

} // namespace monitor
