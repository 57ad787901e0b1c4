/*
 * Walks a widget tree from the root down and collects layout faults as texts. Each step checks one
 * widget's text, then its shown children against the room and against each other, and descends
 * into each child. The name rule must be set, since faults are worded with it; the other rules may
 * be empty.
 */
#include "testsupport/LayoutCheck.h"

#include <QWidget>

namespace testsupport {
namespace {

std::vector<const QWidget*> shownChildren(const QWidget& parent, const QWidget& root)
{
    std::vector<const QWidget*> shown;
    for (const QObject* child : parent.children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // Visibility is asked relative to root, so a window that is not on screen itself can still
        // be checked. Separate windows, empty widgets and Qt's own "qt_" helpers are left out.
        if (w && !w->isWindow() && w->isVisibleTo(&root) && !w->size().isEmpty() &&
            !w->objectName().startsWith(QStringLiteral("qt_")))
            shown.push_back(w);
    }
    return shown;
}

void check(const QWidget& parent, const QWidget& root, const LayoutRules& rules, std::vector<std::string>& faults)
{
    // The text is checked before the opaque test, so an opaque control still has its own caption
    // examined.
    if (rules.textFaults)
        rules.textFaults(parent, faults);
    if (rules.opaque && rules.opaque(parent))
        return;
    const QRect room = rules.childRoom ? rules.childRoom(parent) : parent.rect();
    const std::vector<const QWidget*> shown = shownChildren(parent, root);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // geometry() is in the parent's coordinates, and so must the room be. In a room 100 wide
        // from 0, a child at x 90 with width 20 is a fault.
        if (!room.contains(shown[i]->geometry()))
            faults.push_back(rules.name(*shown[i]) + ": outside its parent " + rules.name(parent) + " room " +
                             RectText(room));
        // Siblings are in stacking order: a backdrop below a control is drawn first.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()) && !(rules.backdrop && rules.backdrop(*shown[i])))
                faults.push_back(rules.name(*shown[i]) + " and " + rules.name(*shown[j]) + " overlap");
        check(*shown[i], root, rules, faults);
    }
}

} // namespace

std::string RectText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

std::vector<std::string> LayoutFaults(const QWidget& root, const LayoutRules& rules)
{
    std::vector<std::string> faults;
    check(root, root, rules, faults);
    return faults;
}

} // namespace testsupport
