/*
 * Lays out the keypad dialog and passes what is typed to the input rules in NumericInput. A setter
 * fills m_setup before the dialog is shown, showEvent puts the starting text into edValue, and
 * from then on each text change runs evaluate, which updates m_Raw, the OK button, the range line
 * and two keys. Keypad buttons become key events sent to edValue, so touch and a real keyboard
 * take the same path, including the sign handling in eventFilter.
 */
#include "monitor/dialogs/Forminput.h"

#include "monitor/dialogs/DialogPanels.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "qel/model/Qelmanager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace monitor {

namespace {

constexpr int kMargin = 4;
constexpr int kKeyWidth = 104;
constexpr int kKeyHeight = 68;
constexpr int kNameTop = kTitleHeight + kMargin;
constexpr int kNameHeight = 120;
constexpr int kKeysTop = kNameTop + kNameHeight + kMargin;
constexpr int kEntryTop = 36;
constexpr int kEntryHeight = 56;
// The entry and the range line must fit inside the name panel: 36 + 56 + 1 + 22 = 115 of its 120
// pixels.
constexpr int kRangeHeight = 22;
constexpr std::uint32_t kRangeColor = 0x00FFFF; // yellow
constexpr std::uint32_t kDesignObject = 7;
constexpr std::int32_t kSendRepeat = 2;
constexpr std::uint32_t kSendIntervalMs = 100;

// One keypad button. Its index in kKeys is its Tag less one, so kCommaTag and kSignTag must change
// if the last two rows of the table move.
struct Key {
    const char* text;
    int key;    // Qt key code
    char typed; // the character it types, 0 for an editing key
};

// By Tag - 1.
constexpr std::array<Key, TfrmInput::kKeyCount> kKeys{{
    {"<-", Qt::Key_Left, 0},
    {"->", Qt::Key_Right, 0},
    {"Bksp", Qt::Key_Backspace, 0},
    {"Del", Qt::Key_Delete, 0},
    {"0", Qt::Key_0, '0'},
    {"1", Qt::Key_1, '1'},
    {"2", Qt::Key_2, '2'},
    {"3", Qt::Key_3, '3'},
    {"4", Qt::Key_4, '4'},
    {"5", Qt::Key_5, '5'},
    {"6", Qt::Key_6, '6'},
    {"7", Qt::Key_7, '7'},
    {"8", Qt::Key_8, '8'},
    {"9", Qt::Key_9, '9'},
    {",", Qt::Key_Period, '.'}, // the decimal point is always a point
    {"-  ", Qt::Key_Minus, '-'},
}};

// Tags by place: "7" "8" "9" "Bksp" / "4" "5" "6" "Del" / "1" "2" "3" "-  " / "," "0" "<-" "->".
constexpr int kLayout[4][4] = {{12, 13, 14, 3}, {9, 10, 11, 4}, {6, 7, 8, 16}, {15, 5, 1, 2}};

} // namespace

TfrmInput::TfrmInput(QWidget* owner, qel::TQelManager* manager)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog), m_manager(manager)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Ввод значения"));
    fillWithColor(*this, MainForm::kColor);
    resize(kWidth, kHeight);

    const TitleStrip title = makeTitleStrip(this, kBlueLook, QStringLiteral("  Ввод значения"));
    pCaption = title.caption;
    btnClose = title.close;
    placeTitleStrip(title, kWidth);

    pName = makeDialogPanel(this, kBlueLook, {}, 14, false, qel::taTopCenter);
    pName->setGeometry(kMargin, kNameTop, kWidth - 2 * kMargin, kNameHeight);
    pName->SetQelObjProp(qel::foNameAndUnit);
    pName->SetQelObjId(kDesignObject);
    pName->SetManager(m_manager);

    edValue = makeEntryField(pName, {8, kEntryTop, pName->width() - 16, kEntryHeight}, QStringLiteral("lime"));
    // With alpha 0 and no pen only the yellow text is drawn, so the zero gradient colours never
    // show.
    pRange = makeDialogPanel(pName, {0, 0, kRangeColor}, {}, 12, false);
    pRange->SetAlpha(0);
    pRange->SetPenWidth(0);
    pRange->setGeometry(8, kEntryTop + kEntryHeight + 1, pName->width() - 16, kRangeHeight);
    edValue->installEventFilter(this);
    connect(edValue, &QLineEdit::textChanged, this, [this] { evaluate(); });

    // Four keys across take 4 * 104 + 3 * 3 = 425 pixels, which with a margin of 4 on both sides
    // fills the width of 433.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const int tag = kLayout[row][col];
            qel::TQelPanel* k = makeDialogPanel(
                this, kBlueLook, QString::fromUtf8(kKeys[static_cast<std::size_t>(tag - 1)].text), 18, true);
            k->setGeometry(kMargin + col * (kKeyWidth + 3), kKeysTop + row * (kKeyHeight + kMargin), kKeyWidth,
                           kKeyHeight);
            connect(k, &qel::TQelControl::OnMouseUp, this, [this, tag] { KeyClick(tag); });
            keys[static_cast<std::size_t>(tag - 1)] = k;
        }
    // 172 + 4 * 72 = 460, which leaves the OK button 540 - 460 - 4 = 76 pixels.
    const int okTop = kKeysTop + 4 * (kKeyHeight + kMargin);
    panOK = makeDialogPanel(this, kBlueLook, QStringLiteral("ОК"), 18, true);
    panOK->setGeometry(kMargin, okTop, kWidth - 2 * kMargin, kHeight - okTop - kMargin);

    // m_Raw may already hold a number typed before the "X", so a caller must use it only after
    // result 1.
    connect(btnClose, &qel::TQelControl::OnMouseUp, this, [this] { done(8); });
    connect(panOK, &qel::TQelControl::OnMouseUp, this, [this] { panOKClick(); });
}

// Without an object the panel gets id 0, so it does not go on naming the parameter of an earlier
// use.
void TfrmInput::bindName(const qel::TQelObj* obj)
{
    pName->SetQelObjId(obj ? static_cast<std::uint32_t>(obj->Id) : 0u);
}

void TfrmInput::SetObject(const qel::TQelObj* obj)
{
    // The whole setup is replaced, so bounds from an earlier use of the dialog do not linger.
    m_setup = {InputMode::Object, obj};
    bindName(obj);
    SendOnOk = true;
}

// send decides whether OK also queues the value to the manager; when it is false the caller has to
// take it from m_Raw.
void TfrmInput::SetBounded(const qel::TQelObj* obj, const QString& caption, double low, double high, BoundMode mode,
                           bool send)
{
    m_setup = {InputMode::Bounded, obj, low, high, mode};
    pCaption->SetText(QStringLiteral("  ") + caption);
    bindName(obj);
    SendOnOk = send;
}

void TfrmInput::SetRange(const qel::TQelObj* obj, const QString& caption, double low, double high)
{
    m_setup = {InputMode::FreeRange, obj, low, high};
    pCaption->SetText(QStringLiteral("  ") + caption);
    bindName(obj);
    SendOnOk = false;
}

// Only showEvent reads this, so it must be set before ShowModal, and it stays in force for later
// openings until it is set again.
void TfrmInput::SetCurrent(double value) { m_current = value; }

void TfrmInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edValue->setText(QString::fromStdString(startText(m_setup, m_current)));
    evaluate(); // also when the text was the same already
    edValue->setFocus();
    // The first digit replaces the value in force.
    edValue->selectAll();
}

// Applies the verdict on the current text. The optional parts change something only when present:
// without a raw value m_Raw keeps the previous one, and the comma and sign keys keep their state.
void TfrmInput::evaluate()
{
    const InputEvaluation e = evaluateInput(m_setup, edValue->text().toStdString());
    if (e.raw)
        m_Raw = *e.raw;
    panOK->setEnabled(e.okEnabled);
    pRange->SetText(QString::fromStdString(e.refusal));
    if (e.commaEnabled)
        keys[kCommaTag - 1]->setEnabled(*e.commaEnabled);
    if (e.signEnabled)
        keys[kSignTag - 1]->setEnabled(*e.signEnabled);
}

void TfrmInput::KeyClick(int tag)
{
    // Tag 0 would otherwise wrap round to a huge index into kKeys.
    if (tag < 1 || tag > kKeyCount)
        return;
    const Key& k = kKeys[static_cast<std::size_t>(tag - 1)];
    QKeyEvent key(QEvent::KeyPress, k.key, Qt::NoModifier, k.typed ? QString(QChar(k.typed)) : QString());
    // sendEvent returns after the event is handled, so the event may live on the stack. The line
    // edit then treats it as a real key press, with its own caret and selection rules.
    QCoreApplication::sendEvent(edValue, &key);
}

bool TfrmInput::eventFilter(QObject* watched, QEvent* event)
{
    // The test is on the typed text, not the key code, so any key that types "-" is caught.
    // selectionStart is -1 when nothing is selected, hence the lower limit of 0.
    if (watched == edValue && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("-")) {
        // The sign key: the sign goes in front or away, never at the caret.
        const InputEdit after = applySignKey({edValue->text().toStdString(), edValue->cursorPosition(),
                                              std::max(0, edValue->selectionStart()), edValue->selectionLength()});
        // The order matters: setText moves the caret to the end and drops the selection, and
        // setCursorPosition drops the selection too, so the selection is restored last.
        edValue->setText(QString::fromStdString(after.text));
        edValue->setCursorPosition(after.caret);
        if (after.selectionLength > 0)
            edValue->setSelection(after.selectionStart, after.selectionLength);
        // Marks the event as handled; otherwise the line edit would also insert a "-" at the
        // caret.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmInput::panOKClick()
{
    // The write is queued before the dialog closes and carries the number from the last evaluate;
    // without a manager OK only returns its result.
    if (SendOnOk && m_manager)
        m_manager->AddSdo(m_setup.obj, m_Raw, kSendRepeat, kSendIntervalMs);
    done(1);
}

} // namespace monitor
