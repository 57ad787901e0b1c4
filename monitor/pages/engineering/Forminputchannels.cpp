/*
 * Builds an input page from a layout that names the channel list, the object ids and the value
 * rows, so that one class can serve different kinds of input. Parameter values are bound to the
 * model, while the channel name, the units and the type text are worked out in refreshPage.
 * Choosing a channel or a type only queues a write to the controller; the texts are not changed by
 * the choice itself but by a later refresh that finds the new value in the model.
 */
#include "monitor/pages/engineering/Forminputchannels.h"

#include "monitor/dialogs/Formlist.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/panels/PageDialogs.h"
#include "qel/controls/Qelpanel.h"

namespace monitor {

namespace {

constexpr int kRowHeight = 56;
constexpr int kRowStep = 62;
constexpr int kNameWidth = 560;
constexpr int kValueLeft = 600;
constexpr int kValueWidth = 300;
constexpr int kUnitWidth = 95;
constexpr int kListTop = 130;
constexpr int kListHeight = 568;
constexpr std::int32_t kRepeat = 2;
constexpr std::uint32_t kIntervalMs = 100;

// Row 3 starts at 10 + 3 * 62 = 196 and ends at 252, six pixels above row 4.
QRect rowPlace(int row, int left, int width) { return {left, 10 + row * kRowStep, width, kRowHeight}; }

} // namespace

TfrmInputChannels::TfrmInputChannels(Form form, const QString& caption, QWidget* parent, const InputPageLayout& layout)
    : MonitorPage(caption, parent), m_layout(layout), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);
    qel::TQelManager* model = m_form.get<FormData>().qelManager();

    makePageLabel(this, rowPlace(0, 20, kNameWidth), QStringLiteral("Канал:"));
    pChannelSelect =
        makeBoundPanel(this, rowPlace(0, kValueLeft, kValueWidth), model, layout.channelSelect, qel::foNone, true);
    connect(pChannelSelect, &qel::TQelControl::OnMouseUp, this, &TfrmInputChannels::pChannelSelectMouseUp);

    // Row 0 is taken by the channel selection, so the value rows begin at 1.
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const InputValueRow& r = layout.rows[i];
        const int row = static_cast<int>(i) + 1;
        makeBoundPanel(this, rowPlace(row, 20, kNameWidth), model, r.id, qel::foName, false);
        // The first row of a layout has to be the measured value: it alone is disabled and gets no
        // editor.
        const bool measured = i == 0;
        // A row with a separate unit panel gives up room for it: the value is 300 - 95 - 5 = 200
        // wide, from 600 to 800, and the unit runs from 805 to 900.
        const int width = r.unitPanel != 0 ? kValueWidth - kUnitWidth - 5 : kValueWidth;
        qel::TQelPanel* value = makeBoundPanel(this, rowPlace(row, kValueLeft, width), model, r.id,
                                               r.withUnit ? qel::foValueAndUnit : qel::foValue, true);
        // The measured value is only shown.
        value->setEnabled(!measured);
        if (!measured)
            connect(value, &qel::TQelControl::OnMouseUp, this,
                    [this, value] { editBoundParameter(*value, m_form.get<FormData>().qelManager(), *this); });
        valuePanels.push_back(value);
        if (r.unitPanel != 0) {
            // Bound to no parameter, since the unit belongs to the selected channel and is written
            // by refreshPage. That method sets pUnit1 and pUnit2 without testing them, so a layout
            // needs one row with unitPanel 1 and one with another non-zero number.
            qel::TQelPanel* unit = makeBoundPanel(
                this, rowPlace(row, kValueLeft + kValueWidth - kUnitWidth, kUnitWidth), nullptr, 0, qel::foNone, false);
            (r.unitPanel == 1 ? pUnit1 : pUnit2) = unit;
        }
    }
    // The type follows the last value row, so it moves down as a layout grows.
    const int typeRow = static_cast<int>(layout.rows.size()) + 1;
    makeBoundPanel(this, rowPlace(typeRow, 20, kNameWidth), model, layout.typeObject, qel::foName, false);
    pTypeInfo =
        makeBoundPanel(this, rowPlace(typeRow, kValueLeft, kValueWidth), model, layout.typeObject, qel::foNone, true);
    connect(pTypeInfo, &qel::TQelControl::OnMouseUp, this, &TfrmInputChannels::pTypeInfoMouseUp);
    pBack = makeBackToEngineeringButton(this, m_form.get<FormPages>());
}

const std::vector<qel::stc_in_channel_desc>& TfrmInputChannels::channels() const
{
    // The layout holds a pointer to a member of the manager, which picks the list of this kind of
    // input. The manager is dereferenced unchecked: callers test it for null first.
    return m_form.get<FormData>().qelManager()->*m_layout.channels;
}

void TfrmInputChannels::refreshPage()
{
    const qel::TQelManager* model = m_form.get<FormData>().qelManager();
    if (!model)
        return;
    // Runs before the texts below are set, so that those have the last word on the panels they
    // share.
    for (qel::TQelControl* c : findChildren<qel::TQelControl*>())
        c->UpdateControlData();
    const qel::stc_in_channel_desc* channel = selectedChannel(model->GetObj(m_layout.channelSelect), channels());
    pChannelSelect->SetText(channel ? QString::fromStdString(channel->Name) : QStringLiteral("???"));
    const QString unit = channel ? QString::fromStdString(channel->Unit) : QString();
    pUnit1->SetText(unit);
    pUnit2->SetText(unit);
    pTypeInfo->SetText(QString::fromStdString(inputTypeText(model->GetObj(m_layout.typeObject))));
}

std::optional<int> TfrmInputChannels::choose(const QString& title, const std::vector<std::string>& items,
                                             int preselected)
{
    TfrmList list(nullptr);
    list.InitList(title, items, preselected);
    // Besides the confirming result 1 the row has to lie within the items: with three items only 0
    // to 2 pass. A list closed without a selected row thus counts as no choice.
    if (showListOverPage(list, *this, kListTop, kListHeight) != 1 || list.m_ItemIndex < 0 ||
        list.m_ItemIndex >= static_cast<int>(items.size()))
        return std::nullopt;
    return list.m_ItemIndex;
}

void TfrmInputChannels::pChannelSelectMouseUp()
{
    qel::TQelManager* model = m_form.get<FormData>().qelManager();
    if (!model)
        return;
    std::vector<std::string> names;
    // The names keep the order of channels(), because the chosen row is sent as the channel
    // number. Sorting or filtering them here would select the wrong channel.
    for (const qel::stc_in_channel_desc& c : channels())
        names.push_back(c.Name);
    const int preselected = preselectedChannel(model->GetObj(m_layout.channelSelect), names.size());
    // The panel shows the new channel once the controller reports it.
    if (const std::optional<int> row = choose(QString::fromUtf8(m_layout.channelListTitle), names, preselected))
        model->AddSdo(m_layout.channelSelect, static_cast<std::uint32_t>(*row), kRepeat, kIntervalMs);
}

void TfrmInputChannels::pTypeInfoMouseUp()
{
    qel::TQelManager* model = m_form.get<FormData>().qelManager();
    if (!model)
        return;
    const std::vector<std::string> types(std::begin(kInputTypeTexts), std::end(kInputTypeTexts));
    // Here the row is not the value itself: inputTypeValue translates it, so the texts must stay
    // in the order of kInputTypeTexts. The list opens on row 0 whatever the present type is.
    if (const std::optional<int> row = choose(QStringLiteral("Тип дополнительного параметра"), types, 0))
        model->AddSdo(m_layout.typeObject, inputTypeValue(*row), kRepeat, kIntervalMs);
}

} // namespace monitor
