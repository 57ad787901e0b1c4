/*
 * Lets the operator pick a parameter and change its unit, decimals, limits and limit messages. The
 * selection has no member of its own: it is the object id held by the panels, which bindParameter
 * moves together and boundTo turns back into an object. Edits of unit, limits and decimals take
 * one path: a modal dialog, then the object in the model, then SaveToIni, with tellIfNotSaved
 * reporting a failed save. Panels set to foNone get their text from this code, not from a bound
 * property.
 */
#include "monitor/pages/settings/Formparams.h"

#include "monitor/core/link/ControllerCommand.h"
#include "monitor/dialogs/Forminput.h"
#include "monitor/dialogs/Formlist.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/panels/PageDialogs.h"
#include "monitor/pages/settings/CheckPicture.h"
#include "monitor/pages/settings/OperatorSettings.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"

#include <QLabel>

namespace monitor {

namespace {

constexpr int kRow = 64;
constexpr std::uint32_t kSilver = 0xC0C0C0;

// The order of this list matters: pParamSelectMouseUp turns a place in it back into a parameter,
// and the constructor takes its first entry as the starting choice.
std::vector<qel::TQelParam*> selectableParams(const qel::TQelManager& model)
{
    return model.GetExtraParams(qel::epSelectable);
}

} // namespace

TfrmParams::TfrmParams(const FormData& form, const QString& caption, QWidget* parent)
    : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);
    qel::TQelManager* model = m_form.qelManager();

    makePageLabel(this, {20, 20, 300, kRow}, QStringLiteral("Параметр:"));
    pParamSelect = makeBoundPanel(this, {330, 20, 674, kRow}, model, 0, qel::foName, true);
    makePageLabel(this, {20, 100, 300, kRow}, QStringLiteral("Единицы измерения: "));
    pUnitSelect = makeBoundPanel(this, {330, 100, 300, kRow}, model, 0, qel::foUnit, true);

    // A container lets the caption and the button appear and vanish together. Places inside it are
    // relative, so the button at 214 stands at 650 + 214 = 864 on the page.
    pAdd = new QWidget(this);
    pAdd->setGeometry(650, 100, 354, kRow);
    pAddText = makePageLabel(pAdd, {0, 0, 210, kRow}, QStringLiteral("Установить значение"));
    pAddBtn = makeBoundPanel(pAdd, {214, 0, 140, kRow}, model, 0, qel::foNone, true);
    pAdd->hide();

    makePageLabel(this, {20, 180, 300, kRow}, QStringLiteral("Число знаков после запятой:"));
    pDecSelect = makeBoundPanel(this, {330, 180, 120, kRow}, model, 0, qel::foNone, true);

    // Holds everything about limits, so that showLimitsOf can hide it in one step for a parameter
    // without operator limits.
    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 270, 1024, 260);
    makePageLabel(Panel1, {20, 0, 300, kRow}, QStringLiteral("Минимум:"));
    pMin = makeBoundPanel(Panel1, {330, 0, 260, kRow}, model, 0, qel::foNone, true);
    makePageLabel(Panel1, {610, 0, 110, kRow}, QStringLiteral("не менее"));
    pMinPlant = makeBoundPanel(Panel1, {720, 0, 284, kRow}, model, 0, qel::foMinAndUnit, false);
    makePageLabel(Panel1, {20, 84, 300, kRow}, QStringLiteral("Максимум:"));
    pMax = makeBoundPanel(Panel1, {330, 84, 260, kRow}, model, 0, qel::foNone, true);
    makePageLabel(Panel1, {610, 84, 110, kRow}, QStringLiteral("не более"));
    pMaxPlant = makeBoundPanel(Panel1, {720, 84, 284, kRow}, model, 0, qel::foMaxAndUnit, false);
    // For reading only: the operator changes pMin and pMax, and these two show the range beside
    // them.
    for (qel::TQelPanel* plant : {pMinPlant, pMaxPlant}) {
        plant->SetFont({QStringLiteral("Arial"), 14, kSilver, true});
        plant->setEnabled(false);
    }
    imMax = new CheckPicture(Panel1);
    imMax->move(20, 180);
    makePageLabel(Panel1, {80, 168, 930, kRow},
                  QStringLiteral("Выводить сообщение при выходе значения за указанные границы"));
    Panel1->hide();

    connect(pParamSelect, &qel::TQelControl::OnMouseUp, this, &TfrmParams::pParamSelectMouseUp);
    connect(pUnitSelect, &qel::TQelControl::OnMouseUp, this, &TfrmParams::pUnitSelectMouseUp);
    connect(pMin, &qel::TQelControl::OnMouseUp, this, &TfrmParams::pMinMouseUp);
    connect(pMax, &qel::TQelControl::OnMouseUp, this, &TfrmParams::pMaxMouseUp);
    connect(imMax, &CheckPicture::released, this, &TfrmParams::imMaxMouseUp);
    connect(pDecSelect, &qel::TQelControl::OnMouseUp, this, &TfrmParams::pDecSelectMouseUp);
    connect(pAddBtn, &qel::TQelControl::OnMouseUp, this, &TfrmParams::pAddBtnMouseUp);

    if (model) {
        // The first selectable parameter is the starting choice; with none, the panels keep id 0.
        // pMinPlant and pMaxPlant take over the id in showEvent.
        const std::vector<qel::TQelParam*> params = selectableParams(*model);
        if (!params.empty())
            for (qel::TQelPanel* p : {pParamSelect, pUnitSelect, pMin, pMax})
                p->SetQelObjId(static_cast<std::uint32_t>(params.front()->Id));
    }
}

qel::TQelManager* TfrmParams::manager() const { return m_form.qelManager(); }

// Null when there is no model or the model does not know the panel's id. A handler that got an
// object here therefore also has a model and need not test for it.
qel::TQelObj* TfrmParams::boundTo(const qel::TQelPanel* panel) const
{
    qel::TQelManager* model = manager();
    return model ? model->GetObj(panel->QelObjId()) : nullptr;
}

void TfrmParams::showEvent(QShowEvent* event)
{
    MonitorPage::showEvent(event);
    const qel::TQelObj* obj = boundTo(pParamSelect);
    if (obj) {
        pMinPlant->SetQelObjId(static_cast<std::uint32_t>(obj->Id));
        pMaxPlant->SetQelObjId(static_cast<std::uint32_t>(obj->Id));
    }
    showLimitsOf(obj);
}

// obj may be null, which hides the limits. The tick is read from the object each time, so it
// follows the parameter just bound.
void TfrmParams::showLimitsOf(const qel::TQelObj* obj)
{
    const bool limits = obj && hasOperatorLimits(*obj);
    Panel1->setVisible(limits);
    if (limits)
        imMax->setTicked(limitMessagesSet(*obj));
}

void TfrmParams::refreshPage()
{
    if (!manager())
        return;
    // findChildren searches the whole tree, so the panels inside pAdd and Panel1 are updated too.
    for (qel::TQelControl* c : findChildren<qel::TQelControl*>())
        c->UpdateControlData();
    const qel::TQelObj* obj = boundTo(pMin);
    if (!obj)
        return;
    // Written after the loop above, so that these texts are the last ones set. The limits are
    // skipped while their panel is hidden.
    if (Panel1->isVisible() && hasOperatorLimits(*obj)) {
        pMin->SetText(QString::fromStdString(limitText(*obj, obj->Zones[0].Limit)));
        pMax->SetText(QString::fromStdString(limitText(*obj, obj->Zones[1].Limit)));
    }
    pDecSelect->SetText(QString::fromStdString(DigitsOnly(obj->Format)));
}

void TfrmParams::pParamSelectMouseUp()
{
    qel::TQelManager* model = manager();
    if (!model)
        return;
    // Chosen by place in the list, not by name: two parameters may share one.
    const std::vector<qel::TQelParam*> params = selectableParams(*model);
    // Built from params in the same order, so one index serves both lists.
    std::vector<std::string> names;
    for (const qel::TQelParam* p : params)
        names.push_back(p->Name);
    TfrmList list(nullptr);
    list.InitList(QStringLiteral("Выбор параметра для настройки"), names, m_LastIndex);
    // Only a result of 1 with an index inside the list counts; otherwise the binding and
    // m_LastIndex stay as they were.
    if (showListOverPage(list, *this, 127, 571) != 1 || list.m_ItemIndex < 0 ||
        list.m_ItemIndex >= static_cast<int>(params.size()))
        return;
    m_LastIndex = list.m_ItemIndex;
    bindParameter(static_cast<std::uint32_t>(params[static_cast<std::size_t>(list.m_ItemIndex)]->Id));
}

// id must name an object of an existing model, because the result of GetObj is dereferenced at
// once; the caller takes it from the model's own list. Every panel that stands for the selection
// has to be in the first loop, or handlers reading different panels would edit different
// parameters.
void TfrmParams::bindParameter(std::uint32_t id)
{
    for (qel::TQelPanel* p : {pMin, pMax, pMinPlant, pMaxPlant, pParamSelect, pUnitSelect})
        p->SetQelObjId(id);
    const qel::TQelObj& obj = *manager()->GetObj(id);
    // A default unit that is empty or "NO" leaves nothing to choose, so the unit button is
    // disabled.
    pUnitSelect->setEnabled(!obj.UnitDefault.empty() && obj.UnitDefault != "NO");
    showLimitsOf(&obj);
    showExtraButtonOf(obj);
    // Updated last, when the ids are in place. pMin and pMax are left out because refreshPage
    // writes their texts.
    for (qel::TQelPanel* p : {pParamSelect, pUnitSelect, pMinPlant, pMaxPlant})
        p->UpdateControlData();
}

void TfrmParams::showExtraButtonOf(const qel::TQelObj& obj)
{
    const ExtraButton button = extraButtonFor(obj.Id);
    pAdd->setVisible(button != ExtraButton::None);
    pAddText->setVisible(button == ExtraButton::SetDepth);
    // For SetDepth the button leaves the selected parameter and shows the value of kDepthObject.
    // Otherwise it is tied to the selected parameter, and foNone goes with a caption set by hand.
    if (button == ExtraButton::SetDepth) {
        pAddBtn->SetQelObjId(kDepthObject);
        pAddBtn->SetQelObjProp(qel::foValue);
        pAddBtn->UpdateControlData();
    } else {
        pAddBtn->SetQelObjProp(qel::foNone);
        pAddBtn->SetQelObjId(static_cast<std::uint32_t>(obj.Id));
        pAddBtn->SetText(QStringLiteral("Сброс"));
    }
}

void TfrmParams::pUnitSelectMouseUp()
{
    qel::TQelManager* model = manager();
    qel::TQelObj* obj = boundTo(pUnitSelect);
    if (!obj)
        return;
    std::vector<std::string> units;
    model->GetUnitSectionList(&units, obj->UnitSection);
    TfrmList list(nullptr);
    list.InitList(QStringLiteral("Выбор единиц отображения параметра"), units, 0);
    if (showListOverPage(list, *this, 130, 568) != 1)
        return;
    // Unit and multiplier must change together, or values would be scaled for the old unit under
    // the new name. Only the unit is saved, since the multiplier can be looked up again from the
    // section and the unit.
    obj->UnitUser = list.m_ItemText.toStdString();
    obj->Multiplier = model->GetUnitMultiplier(obj->UnitSection, obj->UnitUser);
    pUnitSelect->UpdateControlData();
    tellIfNotSaved(model->SaveToIni(static_cast<std::uint32_t>(obj->Id), "UNIT_USER", obj->UnitUser));
}

// The change holds for this run either way; the operator learns that the next start will not have it.
void TfrmParams::tellIfNotSaved(bool saved)
{
    if (saved)
        return;
    // The reason is asked of the manager here, so call this straight after the save it judges,
    // before another one.
    showNoticeOverMainForm(*this, QStringLiteral("Настройки оператора"),
                           QStringLiteral("Изменение не сохранено и действует до завершения программы:\n") +
                               QString::fromStdString(manager()->SaveFailure()));
}

void TfrmParams::pMinMouseUp() { editLimit(0); }

void TfrmParams::pMaxMouseUp() { editLimit(1); }

// zone must be 0 or 1 and picks everything at once: 1 takes the object of pMax, the maximum
// bounds, Zones[1] and the key ZONE_LIM_1.
void TfrmParams::editLimit(int zone)
{
    qel::TQelObj* obj = boundTo(zone == 0 ? pMin : pMax);
    if (!obj || !hasOperatorLimits(*obj))
        return;
    const LimitBounds bounds = zone == 0 ? operatorMinimumBounds(*obj) : operatorMaximumBounds(*obj);
    TfrmInput dialog(nullptr, manager());
    dialog.SetBounded(obj, zone == 0 ? QStringLiteral("Минимум оператора") : QStringLiteral("Максимум оператора"),
                      bounds.low, bounds.high, bounds.mode, false);
    dialog.SetCurrent(obj->Zones[static_cast<std::size_t>(zone)].Limit);
    if (showInputOverPage(dialog, *this) != 1)
        return;
    // The dialog gives back a raw number, which limitFromRaw turns into the form the limit is kept
    // in. The same result goes to the object and to the settings, so both hold one value.
    const double limit = limitFromRaw(*obj, dialog.m_Raw);
    obj->Zones[static_cast<std::size_t>(zone)].Limit = limit;
    tellIfNotSaved(
        manager()->SaveToIni(static_cast<std::uint32_t>(obj->Id), zone == 0 ? "ZONE_LIM_0" : "ZONE_LIM_1", limit));
}

void TfrmParams::imMaxMouseUp()
{
    qel::TQelObj* obj = boundTo(pMin);
    if (!obj || !hasOperatorLimits(*obj))
        return;
    // The picture takes the state that the toggle reports, not the reverse of what it showed, so
    // it follows the setting even if the two had differed.
    const LimitMessages messages = toggleLimitMessages(*manager(), *obj);
    imMax->setTicked(messages.set);
    tellIfNotSaved(messages.saved);
}

void TfrmParams::pDecSelectMouseUp()
{
    qel::TQelObj* obj = boundTo(pParamSelect);
    if (!obj)
        return;
    TfrmInput dialog(nullptr, manager());
    dialog.SetRange(obj, QStringLiteral("Число знаков после запятой"), 0, kMaxDecimals);
    // A Format without digits offers no number to start from, so the dialog then opens without a
    // current value.
    if (const std::string decimals = DigitsOnly(obj->Format); !decimals.empty())
        dialog.SetCurrent(inputNumber(decimals));
    if (showInputOverPage(dialog, *this) != 1)
        return;
    // One number is kept in two forms: as a format text in the object and as a plain integer under
    // VAL_DEC_POINT.
    const auto decimals = static_cast<std::int32_t>(dialog.m_Raw);
    obj->Format = decimalsFormat(decimals);
    pDecSelect->SetText(QString::fromStdString(DigitsOnly(obj->Format)));
    tellIfNotSaved(manager()->SaveToIni(static_cast<std::uint32_t>(obj->Id), "VAL_DEC_POINT", decimals));
}

void TfrmParams::pAddBtnMouseUp()
{
    qel::TQelManager* model = manager();
    const qel::TQelObj* obj = boundTo(pParamSelect);
    if (!model || !obj)
        return;
    // The choice is made from the selected parameter's id, as in showExtraButtonOf, so the touch
    // does what the button shows. The dialog edits kDepthObject, not the selected parameter; if
    // the model lacks that object, nothing opens.
    if (extraButtonFor(obj->Id) == ExtraButton::SetDepth) {
        if (const qel::TQelObj* depth = model->GetObj(kDepthObject)) {
            TfrmInput dialog(nullptr, model);
            dialog.SetObject(depth);
            showInputOverPage(dialog, *this);
        }
    } else if (const std::optional<std::uint32_t> command = counterResetCommand(obj->Id)) {
        // Reached only when the parameter has a reset command; for one without, the touch queues
        // nothing.
        queueControllerCommand(*model, *command);
    }
}

} // namespace monitor
