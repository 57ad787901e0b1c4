/*
 * Fills the name and value grid from a list of summary parameters that is fetched once, at
 * construction. Each cell is looked up in the model again when the base class asks for it, so
 * painting follows the current values.
 */
#include "monitor/pages/grid/Formgeneralview.h"

#include "monitor/pages/base/MainForm.h"
#include "qel/model/Qelmanager.h"
#include "qel/model/ValueFormat.h"

namespace monitor {

TfrmGeneralView::TfrmGeneralView(const FormData& form, const QString& caption, QWidget* parent)
    : PairGridPage(caption, parent), m_manager(form.qelManager())
{
    if (m_manager)
        m_manager->GetExtraParamList(&m_list, qel::epSummary);
    // Comes after the list is filled, since the column count follows from itemCount.
    FormResize();
}

void TfrmGeneralView::describeItem(int col, int index, SummaryCell& cell) const
{
    if (!m_manager)
        return;
    const qel::TQelParam* obj = m_manager->GetObj(m_list[static_cast<std::size_t>(index)]);
    if (!obj)
        return;
    if (col % 2 == 0) {
        cell.text = QString::fromStdString(obj->Name);
        return;
    }
    cell.alignment = 2;
    if (!obj->HasValue()) {
        cell.text = QStringLiteral("--");
        return;
    }
    std::string text = qel::ScaledValueText(*obj);
    if (!obj->UnitUser.empty())
        text += " " + obj->UnitUser;
    cell.text = QString::fromStdString(text);
    // With no current zone, as at index -1, the cell keeps its default white.
    if (const qel::stc_zone* zone = obj->GetZone(obj->ZoneIndex))
        cell.color = zone->Color;
}

} // namespace monitor
