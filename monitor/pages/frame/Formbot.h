// The bottom bar: six buttons, each showing the page of its text.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"

#include <array>

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmBot final : public MonitorPage {
    Q_OBJECT
public:
    TfrmBot(FormPages& form, const QString& caption, QWidget* parent);

    qel::TQelPanel* pMain = nullptr;
    qel::TQelPanel* pAll = nullptr;
    qel::TQelPanel* pGraph = nullptr;
    qel::TQelPanel* pFile = nullptr;
    qel::TQelPanel* pMsg = nullptr;
    qel::TQelPanel* pMenu = nullptr;
    // In the order of their Tag.
    const std::array<qel::TQelPanel*, 6>& buttons() const { return m_buttons; }

protected:
    void refreshPage() override {}
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormResize();

    std::array<qel::TQelPanel*, 6> m_buttons{};
    FormPages& m_form;
};

} // namespace monitor
