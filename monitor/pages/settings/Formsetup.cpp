/*
 * Builds a page of interlock limits from two constant tables and turns presses on its panels into
 * bounded numeric entry. The constructor walks the row table, making an editable panel per row
 * and, where the row names one, a bound beside it; both go into m_panels, which refreshPage
 * updates and panel() searches. A press finds the limit in the model, takes its bounds from the
 * row's edit kind and partner, and opens the dialog. The tick box goes through m_switch, asked for
 * a picture on refresh and told of presses. Without a model, refreshes and presses do nothing.
 */
#include "monitor/pages/settings/Formsetup.h"

#include "monitor/dialogs/Forminput.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/panels/PageDialogs.h"
#include "monitor/pages/settings/CheckPicture.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"

#include <QLabel>

#include <array>

namespace monitor {

namespace {

// Two columns of sections side by side within the page's 1024 pixels.
constexpr int kColumnWidth = 500;
constexpr int kRowHeight = 48;
constexpr int kLabelWidth = 196;
constexpr int kValueWidth = 140;
constexpr int kGap = 6;
constexpr int kPlantLabelWidth = 72;
// What the column has left: 500 - 196 - 140 - 6 - 72 = 86 pixels, so a row ends at the column's
// right edge.
constexpr int kPlantWidth = kColumnWidth - kLabelWidth - kValueWidth - kGap - kPlantLabelWidth;

struct Section {
    const char* heading;
    int left;
    int top;
};

// Row::section and the constructor's switch block (element 1) refer to these by position, so a new
// order here must be carried over to both.
const std::array<Section, 5> kSections{{
    {"Блокировка по нагрузке", 8, 10},
    {"Блокировка по изменению нагрузки", 516, 10},
    {"Блокировка по скорости изменения нагрузки", 8, 200},
    {"Блокировка по прижиму", 8, 330},
    {"Блокировка по натяжению", 516, 330},
}};

// One row: an editable value panel with its label and, beside it, the configured bound.
struct Row {
    int section;
    // Counted from 0 within the section; rows are 48 + 6 = 54 pixels apart.
    int row;
    const char* label;
    const char* valueName;
    std::uint32_t id;
    InterlockEdit edit;
    std::uint32_t partner; // none for plain edits
    const char* plantName; // none for rows without a bound beside them
    // The parameter whose configured bound is displayed, not necessarily the row's own: the rows
    // of 78 and 77 show bounds of 33 and 32.
    std::uint32_t plantId;
    // Chooses both the label and the format: true gives "не менее" with the Min, false "не более"
    // with the Max.
    bool plantIsMinimum;
};

// Partners name each other: 33 has 32 and 32 has 33. A changed id must be changed in its partner's
// row too.
const std::array<Row, 10> kRows{{
    {0, 0, "Минимум ( толкающая )", "QelPanel1", 33, InterlockEdit::Minimum, 32, "pMinPlant", 33, true},
    {0, 1, "Максимум ( тянущая )", "QelPanel2", 32, InterlockEdit::Maximum, 33, "pMaxPlant", 32, false},
    {1, 0, "Нижнее значение", "QelPanel20", 78, InterlockEdit::Minimum, 77, "QelPanel27", 33, true},
    {1, 1, "Верхнее значение", "QelPanel21", 77, InterlockEdit::Maximum, 78, "QelPanel26", 32, false},
    {1, 2, "Масса 1 метра БДТ", "QelPanel24", 76, InterlockEdit::Plain, 0, nullptr, 0, false},
    {2, 0, "Максимум", "QelPanel23", 79, InterlockEdit::Plain, 0, nullptr, 0, false},
    {3, 0, "Минимум", "QelPanel6", 35, InterlockEdit::Minimum, 34, "QelPanel14", 35, true},
    {3, 1, "Максимум", "QelPanel8", 34, InterlockEdit::Maximum, 35, "QelPanel13", 34, false},
    {4, 0, "Минимум", "QelPanel10", 37, InterlockEdit::Minimum, 36, "QelPanel16", 37, true},
    {4, 1, "Максимум", "QelPanel12", 36, InterlockEdit::Maximum, 37, "QelPanel15", 36, false},
}};

} // namespace

// The page keeps references to form and clock, so both must outlive it. The switch's hold-off
// starts here, with the construction of m_switch.
TfrmSetup::TfrmSetup(const FormData& form, const QString& caption, QWidget* parent, const platform::Clock& clock)
    : MonitorPage(caption, parent), m_switch(clock), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);
    qel::TQelManager* model = m_form.qelManager();
    for (const Section& s : kSections)
        makePageLabel(this, {s.left, s.top, kColumnWidth, 36}, QString::fromUtf8(s.heading));
    for (const Row& r : kRows) {
        const Section& s = kSections[static_cast<std::size_t>(r.section)];
        // The 40 pixels leave room for the 36-pixel heading. Row 1 of the first section lies at 10
        // + 40 + 54 = 104.
        const int top = s.top + 40 + r.row * (kRowHeight + 6);
        int left = s.left;
        makePageLabel(this, {left, top, kLabelWidth, kRowHeight}, QString::fromUtf8(r.label), 16);
        left += kLabelWidth;
        qel::TQelPanel* value =
            makeBoundPanel(this, {left, top, kValueWidth, kRowHeight}, model, r.id, qel::foValueAndUnit, true);
        value->setObjectName(QString::fromUtf8(r.valueName));
        // The lambda holds r by reference, which works because kRows has static storage; a table
        // local to the constructor would leave it dangling.
        connect(value, &qel::TQelControl::OnMouseUp, this,
                [this, value, &r] { panelMouseUp(value, r.edit, r.partner); });
        m_panels.push_back(value);
        // The plain rows, 76 and 79, end here with their value panel.
        if (!r.plantName)
            continue;
        left += kValueWidth + kGap;
        makePageLabel(this, {left, top, kPlantLabelWidth, kRowHeight},
                      r.plantIsMinimum ? QStringLiteral("не менее") : QStringLiteral("не более"), 16);
        left += kPlantLabelWidth;
        qel::TQelPanel* plant = makeBoundPanel(this, {left, top, kPlantWidth, kRowHeight}, model, r.plantId,
                                               r.plantIsMinimum ? qel::foMinAndUnit : qel::foMaxAndUnit, false);
        plant->setObjectName(QString::fromUtf8(r.plantName));
        m_panels.push_back(plant);
    }
    const Section& change = kSections[1];
    // Below the section's three rows, at 10 + 40 + 3 * 54 = 212; a fourth row in the table would
    // land on the switch.
    const int switchTop = change.top + 40 + 3 * (kRowHeight + 6);
    makePageLabel(this, {change.left, switchTop, kLabelWidth, kRowHeight}, QStringLiteral("Включено"), 16);
    imMax = new CheckPicture(this);
    // Matches the state InterlockSwitch starts from. Its refresh reports changes only, so the two
    // must agree at the start.
    imMax->setState(CheckState::Unknown);
    imMax->move(change.left + kLabelWidth, switchTop + (kRowHeight - CheckPicture::kSize) / 2);
    connect(imMax, &CheckPicture::released, this, &TfrmSetup::imMaxMouseUp);
}

qel::TQelPanel* TfrmSetup::panel(const QString& name) const
{
    for (qel::TQelPanel* p : m_panels)
        if (p->objectName() == name)
            return p;
    return nullptr;
}

void TfrmSetup::refreshPage()
{
    const qel::TQelManager* model = m_form.qelManager();
    if (!model)
        return;
    for (qel::TQelPanel* p : m_panels)
        p->UpdateControlData();
    // No picture means leave the box alone, which keeps a just pressed tick in place during the
    // hold-off.
    if (const std::optional<CheckState> state = m_switch.refresh(*model))
        imMax->setState(*state);
}

void TfrmSetup::panelMouseUp(qel::TQelPanel* pressed, InterlockEdit edit, std::uint32_t partner)
{
    qel::TQelManager* model = m_form.qelManager();
    if (!model)
        return;
    const qel::TQelObj* limit = model->GetObj(pressed->QelObjId());
    if (!limit)
        return;
    TfrmInput dialog(nullptr, model);
    if (edit == InterlockEdit::Plain) {
        dialog.SetObject(limit);
    } else {
        const bool minimum = edit == InterlockEdit::Minimum;
        const qel::TQelObj* other = model->GetObj(partner);
        const std::optional<LimitBounds> bounds =
            minimum ? interlockMinimumBounds(*limit, other) : interlockMaximumBounds(*limit, other);
        // The partner is absent or has no value yet, so there is nothing to bound the entry
        // against and no dialog opens.
        if (!bounds)
            return;
        dialog.SetBounded(limit, minimum ? QStringLiteral("Минимум оператора") : QStringLiteral("Максимум оператора"),
                          bounds->low, bounds->high, bounds->mode, true);
        // The pad starts from the present value if there is one, decoded by the parameter's type
        // and unscaled, like the partner's value in the bounds.
        if (limit->HasValue())
            dialog.SetCurrent(qel::RawToDouble(limit->ValType, limit->Value, 1.0));
    }
    // The new value shows when the controller reports it back.
    showInputOverPage(dialog, *this);
}

// The box takes the new picture at once, ahead of the controller's report; with an unknown state
// it stays as it was.
void TfrmSetup::imMaxMouseUp()
{
    if (qel::TQelManager* model = m_form.qelManager())
        if (const std::optional<bool> ticked = m_switch.press(*model))
            imMax->setTicked(*ticked);
}

} // namespace monitor
