// The page "Сводка": every parameter marked for the summary, name and value side by side in
// two column pairs per screen, each value in its zone's colour, paged left and right.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/grid/PairGridPage.h"

#include <string>
#include <vector>

namespace qel {
class TQelManager;
} // namespace qel

namespace monitor {

class TfrmGeneralView final : public PairGridPage {
    Q_OBJECT
public:
    TfrmGeneralView(const FormData& form, const QString& caption, QWidget* parent);

    const std::vector<std::string>& items() const { return m_list; }

protected:
    int itemCount() const override { return static_cast<int>(m_list.size()); }
    void describeItem(int col, int index, SummaryCell& cell) const override;

private:
    qel::TQelManager* m_manager;
    std::vector<std::string> m_list;
};

} // namespace monitor
