/*
 * Supplies the Qt knowledge that the general layout checker in testsupport lacks, and hands it
 * over as callbacks from LayoutFaults. The caption callback compares two rectangles in the
 * widget's own coordinates: the room the widget's style leaves for the text, and the extent the
 * text takes in the widget's font. Group boxes go another way: one hand-filled style option gives
 * both the title's rectangle and the room for the child controls. Nothing is kept between calls;
 * faults are appended to the list passed in.
 */
#include "plclink/testing/LayoutCheck.h"

#include "testsupport/LayoutCheck.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>

namespace plclink::test {
namespace {

// An empty result means there is no caption: checkCaption then skips the widget and nameOf leaves
// out the quoted part. The cast to QAbstractButton covers push buttons, check boxes and radio
// buttons alike.
QString captionOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    return {};
}

// Builds the name used in fault texts, such as QPushButton okButton "OK" followed by the geometry.
// That geometry is relative to the parent, while the rectangles in caption faults are relative to
// the widget itself.
std::string nameOf(const QWidget* widget)
{
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        name += " " + widget->objectName().toStdString();
    if (const QString caption = captionOf(widget); !caption.isEmpty())
        name += " \"" + caption.toStdString() + "\"";
    return name + " " + testsupport::RectText(widget->geometry());
}

// Controls whose inner parts Qt places itself.
bool composite(const QWidget* widget)
{
    return qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QProgressBar*>(widget);
}

// A status-bar panel: the empty frame that a control placed into the bar lies on.
bool statusBarPanel(const QWidget& widget)
{
    // QLabel and the scroll areas derive from QFrame too, so the cast to QFrame alone would also
    // take a text field or a list in the bar for an empty panel.
    return qobject_cast<const QStatusBar*>(widget.parentWidget()) && qobject_cast<const QFrame*>(&widget) &&
           !qobject_cast<const QLabel*>(&widget) && !composite(&widget);
}

// QGroupBox fills its own style option in a protected method, so the option is built here from the
// public properties. The style works out the title and contents rectangles from it, so a property
// that moves either must be copied here.
QStyleOptionGroupBox groupBoxOption(const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxContents;
    if (!box.title().isEmpty())
        option.subControls |= QStyle::SC_GroupBoxLabel;
    if (box.isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box.isFlat())
        option.features |= QStyleOptionFrame::Flat;
    return option;
}

// Where the caption is drawn inside the control; empty for a control without a caption of its own.
QRect captionRoom(const QWidget& widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        // Starts as the push button's element and is replaced for check boxes and radio buttons.
        // Any other button, such as a tool button, gives a null rectangle, and its caption is not
        // measured.
        QStyle::SubElement room = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(button))
            room = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(button))
            room = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<const QPushButton*>(button))
            return {};
        return widget.style()->subElementRect(room, &option, &widget);
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        // contentsRect already leaves out the frame; the label's margin comes off each side as
        // well, so contents 100 wide with a margin of 4 leave 92.
        const int margin = label->margin();
        return label->contentsRect().adjusted(margin, margin, -margin, -margin);
    }
    return {};
}

// The room the caption takes, laid out in the control's font as the control lays it out.
QRect captionExtent(const QWidget& widget, const QRect& room)
{
    const QFontMetrics metrics(widget.font());
    const QString caption = captionOf(&widget);
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        int flags = static_cast<int>(label->alignment());
        // Without this flag a wrapping label would be measured as one long line. With it, too much
        // text shows as extra height.
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(caption))) {
            // Plain font metrics would count the tags as text, so a document lays the caption out.
            // Its own margin is set to zero to measure the text alone. The result sits at the
            // room's top left whatever the alignment, so it fits exactly when its size does.
            QTextDocument document;
            document.setDefaultFont(widget.font());
            document.setHtml(caption);
            document.setDocumentMargin(0);
            if (label->wordWrap())
                document.setTextWidth(room.width());
            return QRect(room.topLeft(), document.size().toSize());
        }
        return metrics.boundingRect(room, flags, caption);
    }
    // The ampersand that marks a shortcut takes no width: "&Open" is measured as "Open".
    QSize size = metrics.size(Qt::TextShowMnemonic, caption);
    // An icon shares the room with the text: a caption 60 wide with a 16 pixel icon needs 60 + 16
    // + 4 = 80.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->icon().isNull())
        size.rwidth() += button->iconSize().width() + 4;
    QRect extent(QPoint(), size);
    // Centred, a caption that is too wide sticks out on both sides: one of 90 in a room of 80
    // passes each edge by about 5.
    extent.moveCenter(room.center());
    // A check box or radio button draws its caption from the left of its room.
    if (!qobject_cast<const QPushButton*>(&widget))
        extent.moveLeft(room.left());
    return extent;
}

void checkCaption(const QWidget& widget, std::vector<std::string>& faults)
{
    if (captionOf(&widget).isEmpty())
        return;
    // Group boxes are dealt with before captionRoom, which has no room to give for them and would
    // let their titles pass unmeasured.
    if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        const QStyleOptionGroupBox option = groupBoxOption(*box);
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        if (!box->rect().contains(title))
            faults.push_back(nameOf(&widget) + ": its title " + testsupport::RectText(title) +
                             " is wider than the frame");
        return;
    }
    const QRect room = captionRoom(widget);
    // Null means that no room is known for this kind of widget. A room that is merely too small
    // goes on to the comparison.
    if (room.isNull())
        return;
    const QRect extent = captionExtent(widget, room);
    if (!room.contains(extent))
        faults.push_back(nameOf(&widget) + ": its caption needs " + testsupport::RectText(extent) + ", it has " +
                         testsupport::RectText(room));
}

// Where a parent's controls lie: a frame's below its title.
QRect childRoom(const QWidget& parent)
{
    // The style's contents rectangle is in the box's own coordinates, as the children's geometry
    // is, so a child lying over the title falls outside it.
    if (const auto* box = qobject_cast<const QGroupBox*>(&parent)) {
        const QStyleOptionGroupBox option = groupBoxOption(*box);
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, box);
    }
    return parent.rect();
}

} // namespace

std::vector<std::string> LayoutFaults(const QWidget& window)
{
    testsupport::LayoutRules rules;
    rules.textFaults = checkCaption;
    // The rules pass references, while composite and nameOf take pointers, hence the small lambdas
    // here and for the name.
    rules.opaque = [](const QWidget& w) { return composite(&w); };
    rules.backdrop = statusBarPanel;
    rules.childRoom = childRoom;
    rules.name = [](const QWidget& w) { return nameOf(&w); };
    return testsupport::LayoutFaults(window, rules);
}

} // namespace plclink::test
