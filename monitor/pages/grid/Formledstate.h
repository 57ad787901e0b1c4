// The page "Состояние": the wiring of the sixteen sensors and the status bits of both
// controllers, each state a text in its colour, in the summary page's grid.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/grid/PairGridPage.h"

namespace monitor {

class TfrmLedState final : public PairGridPage {
    Q_OBJECT
public:
    TfrmLedState(const FormData& form, const QString& caption, QWidget* parent);

protected:
    int itemCount() const override;
    // Decodes the row anew, so every repaint shows the status words as they are now.
    void describeItem(int col, int index, SummaryCell& cell) const override;

private:
    const FormData& m_form;
};

} // namespace monitor
