#include "monitor/testing/LayoutCheck.h"

#include "testsupport/LayoutCheck.h"

#include "qel/controls/Qelpanel.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace monitor::test {

namespace {

std::string nameOf(const QWidget& w)
{
    std::string name = w.metaObject()->className();
    if (!w.objectName().isEmpty())
        name += " " + w.objectName().toStdString();
    QString text;
    if (const auto* panel = qobject_cast<const qel::TQelPanel*>(&w))
        text = panel->Text();
    else if (const auto* label = qobject_cast<const QLabel*>(&w))
        text = label->text();
    if (!text.isEmpty())
        name += " \"" + text.toStdString() + "\"";
    const QRect g = w.geometry();
    return name + " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
           std::to_string(g.height());
}

// Whether text fits area in font: word-wrapped with no word wider than the area where wrapping
// is allowed and the area holds more than a line, else on one line each (a text with line ends on
// as many lines).
bool textFits(const QString& text, const QFont& font, const QRectF& area, bool wraps)
{
    const QFontMetricsF metrics(font);
    if (wraps && area.height() >= 2 * metrics.height()) {
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > area.width())
                return false;
        return metrics.boundingRect(area, Qt::TextWordWrap, text).height() <= area.height();
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (metrics.horizontalAdvance(line) > area.width())
            return false;
    return metrics.height() * double(lines.size()) <= area.height() + 1;
}

bool panelTextFits(const qel::TQelPanel& panel)
{
    const gdiplus::Font font = panel.TextFont();
    const gdiplus::RectF r = panel.GetMainRect();
    QRectF area(r.x, r.y, r.width, r.height);
    const double pad = gdiplus::stringEndPadding(font);
    const double angle = std::fmod(std::fabs(panel.TextAngle()), 180.0);
    if (angle == 90.0) // drawn about the centre, unclipped, across the control
        area = QRectF(0, 0, panel.height() - 2 * pad, panel.width());
    else if (angle == 0.0 && area.width() > 2 * pad)
        area.adjust(pad, 0, -pad, 0);
    // A value, limit, name or unit from the model is one line; a caption may wrap at its words.
    return textFits(panel.Text(), gdiplus::qtFont(font), area, panel.QelObjProp() == qel::foNone);
}

bool labelTextFits(const QLabel& label)
{
    if (label.text().isEmpty() || Qt::mightBeRichText(label.text()))
        return true;
    const QRectF area = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    return textFits(label.text(), label.font(), area, label.wordWrap());
}

bool textFitsControl(const QWidget& w)
{
    if (const auto* panel = qobject_cast<const qel::TQelPanel*>(&w))
        return panel->Text().isEmpty() || panelTextFits(*panel);
    if (const auto* label = qobject_cast<const QLabel*>(&w))
        return labelTextFits(*label);
    return true;
}

// A picture or a see-through frame with no text of its own, which other controls lie on.
bool isBackdrop(const QWidget& w)
{
    if (const auto* label = qobject_cast<const QLabel*>(&w))
        return label->text().isEmpty();
    if (const auto* panel = qobject_cast<const qel::TQelPanel*>(&w))
        return panel->Text().isEmpty() && (panel->Alpha() & 0xFF) == 0;
    return false;
}

} // namespace

std::vector<std::string> layoutFaults(const QWidget& root)
{
    testsupport::LayoutRules rules;
    rules.textFaults = [](const QWidget& w, std::vector<std::string>& faults) {
        if (!textFitsControl(w))
            faults.push_back("text does not fit: " + nameOf(w));
    };
    // The insides of list, chart and other scrolled views are theirs.
    rules.opaque = [](const QWidget& w) { return qobject_cast<const QAbstractScrollArea*>(&w) != nullptr; };
    rules.backdrop = isBackdrop;
    rules.name = nameOf;
    return testsupport::LayoutFaults(root, rules);
}

} // namespace monitor::test
