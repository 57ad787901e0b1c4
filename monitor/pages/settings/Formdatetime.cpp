/*
 * Builds the clock page and passes its touches to m_entry, which holds the typed texts and the
 * current field; the field panels only mirror it. Showing the page loads the present local time, a
 * touch on a field moves the typing there, a digit changes the texts and decides whether the save
 * button is enabled, and that button hands the checked time to the clock control. The handlers
 * change m_entry first and redraw from it afterwards.
 */
#include "monitor/pages/settings/Formdatetime.h"

#include "monitor/core/records/format/LocalTime.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/panels/PageDialogs.h"
#include "platform/system/ClockControl.h"
#include "qel/controls/Qelpanel.h"

#include <QLabel>

namespace monitor {

namespace {

constexpr int kFieldWidth = 100;
constexpr int kFieldHeight = 73;
constexpr int kFieldTop = 120;
// The 20-pixel gaps hold the separators: the hours end at 150 + 100 = 250, where the colon stands.
// The wider gap of 90 after the minutes parts the time from the date.
constexpr int kFieldLefts[DateTimeEntry::kFieldCount] = {150, 270, 460, 580, 700};
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

void showField(qel::TQelPanel& field, bool current)
{
    // Start and end colour are set alike, so the field has one flat colour.
    const std::uint32_t back = current ? kGreen : kBlack;
    field.SetColorStart(back);
    field.SetColorEnd(back);
    field.SetFont({QStringLiteral("Arial"), 32, current ? kBlack : kWhite, true}); // 43 pixels
}

} // namespace

TfrmDateTime::TfrmDateTime(FormClock& form, const QString& caption, QWidget* parent)
    : MonitorPage(caption, parent), m_localClock(&records::systemLocalClock()), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);
    const QString labels[] = {QStringLiteral("Часы"), QStringLiteral("Минуты"), QStringLiteral("День"),
                              QStringLiteral("Месяц"), QStringLiteral("Год")};
    for (int f = 0; f < DateTimeEntry::kFieldCount; ++f) {
        QLabel* label = makePageLabel(this, {kFieldLefts[f], kFieldTop - 40, kFieldWidth, 36}, labels[f]);
        label->setAlignment(Qt::AlignCenter);
        qel::TQelPanel* field =
            makePageButton(this, {kFieldLefts[f], kFieldTop, kFieldWidth, kFieldHeight}, QStringLiteral("00"));
        // f is captured by value, since each panel must keep its own index after the loop has
        // moved on.
        connect(field, &qel::TQelControl::OnMouseUp, this, [this, f] { fieldMouseUp(f); });
        fields[static_cast<std::size_t>(f)] = field;
    }
    const std::pair<int, const char*> separators[] = {{250, ":"}, {560, "."}, {680, "."}};
    for (const auto& [left, text] : separators) {
        QLabel* s = makePageLabel(this, {left, kFieldTop, 20, kFieldHeight}, QString::fromUtf8(text), 43);
        s->setAlignment(Qt::AlignCenter);
    }
    // Keys 63 wide at a step of 68 leave 5 pixels between them; key 9 starts at 180 + 9 * 68 =
    // 792. The object name given here is what digitMouseUp reads back, so the two must change
    // together.
    for (int d = 0; d < 10; ++d) {
        qel::TQelPanel* key = makePageButton(this, {180 + d * 68, 260, 63, 64}, QString::number(d));
        key->setObjectName(QStringLiteral("p%1").arg(d));
        connect(key, &qel::TQelControl::OnMouseUp, this, [this, key] { digitMouseUp(key); });
        digits[static_cast<std::size_t>(d)] = key;
    }
    pSave = makePageButton(this, {380, 380, 264, 64}, QStringLiteral("Сохранить"));
    connect(pSave, &qel::TQelControl::OnMouseUp, this, &TfrmDateTime::pSaveMouseUp);
}

void TfrmDateTime::showEvent(QShowEvent* event)
{
    MonitorPage::showEvent(event);
    const records::LocalDateTime now = records::LocalDateTimeOf(m_localClock->localMs());
    // Whatever was typed before the page was last left is overwritten here.
    m_entry.start({now.year, now.month, now.day, now.hour, now.minute});
    highlight();
    showTexts();
}

void TfrmDateTime::highlight()
{
    for (int f = 0; f < DateTimeEntry::kFieldCount; ++f)
        showField(*fields[static_cast<std::size_t>(f)], f == m_entry.field());
}

void TfrmDateTime::showTexts()
{
    for (int f = 0; f < DateTimeEntry::kFieldCount; ++f)
        fields[static_cast<std::size_t>(f)]->SetText(QString::fromStdString(m_entry.text(f)));
}

void TfrmDateTime::fieldMouseUp(int field)
{
    m_entry.touch(field);
    highlight();
}

void TfrmDateTime::digitMouseUp(qel::TQelPanel* button)
{
    // The digit follows the "p" of the button's name.
    const QString name = button->objectName();
    // "p7" types 7; a name of any other form is ignored.
    if (name.size() != 2 || !name[1].isDigit())
        return;
    m_entry.typeDigit(name[1].toLatin1());
    showTexts();
    pSave->setEnabled(m_entry.entered().has_value());
    // The second digit of a field moves the typing on, so the highlight is redrawn after
    // typeDigit.
    highlight();
}

void TfrmDateTime::pSaveMouseUp()
{
    // Asked again here, because the button's enabled state is brought up to date only after a
    // digit.
    const std::optional<platform::LocalMinute> time = m_entry.entered();
    if (!time)
        return;
    const platform::SystemResult result = m_form.clockControl().setLocalTime(*time);
    if (result.ok())
        return;
    showNoticeOverMainForm(*this, QStringLiteral("Дата и время"),
                           QStringLiteral("Не удалось установить дату и время: ") +
                               QString::fromStdString(result.error));
}

} // namespace monitor
