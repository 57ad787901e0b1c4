/*
 * Shows the rows of the state table in the base class's grid: a cell finds its row's status word
 * in the model, decodes it and takes text and colour from the result.
 */
#include "monitor/pages/grid/Formledstate.h"

#include "monitor/core/grid/StateTable.h"
#include "monitor/pages/base/MainForm.h"
#include "qel/model/Qelmanager.h"

namespace monitor {

TfrmLedState::TfrmLedState(const FormData& form, const QString& caption, QWidget* parent)
    : PairGridPage(caption, parent), m_form(form)
{
    FormResize();
}

int TfrmLedState::itemCount() const { return static_cast<int>(stateRows().size()); }

void TfrmLedState::describeItem(int col, int index, SummaryCell& cell) const
{
    const stc_state_obj& row = stateRows()[static_cast<std::size_t>(index)];
    const qel::TQelManager* model = m_form.qelManager();
    const qel::TQelObj* obj = model ? model->GetObj(static_cast<std::uint32_t>(row.id)) : nullptr;
    const StateLook look = stateLook(row, DecodeRowState(row, obj));
    const std::string_view text = col % 2 == 0 ? row.name : look.text;
    cell.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    cell.alignment = col % 2 == 0 ? 0 : 2;
    cell.color = look.color;
}

} // namespace monitor
