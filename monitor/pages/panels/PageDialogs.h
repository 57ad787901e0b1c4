// Where the pages put the touch dialogs they open, and the bound panels of their rows.
#pragma once

#include "qel/controls/QelObjProp.h"

#include <QRect>
#include <QString>

#include <cstdint>

class QLabel;
class QWidget;

namespace qel {
class TQelManager;
class TQelPanel;
} // namespace qel

namespace monitor {

class FormPages;
class TfrmInput;
class TfrmList;

// The numeric input dialog centred across page, 130 pixels below the main form's top; shown
// modally, its result.
int showInputOverPage(TfrmInput& dialog, const QWidget& page);
// The list dialog across the main form less 8 pixels each side, from top (below the main form's
// top) down height pixels; shown modally, its result.
int showListOverPage(TfrmList& list, const QWidget& page, int top, int height);

// The numeric input dialog over page for the parameter that panel shows, which checks the new
// value against the parameter's range and sends it on OK; nothing when model lacks it.
void editBoundParameter(const qel::TQelPanel& panel, qel::TQelManager* model, const QWidget& page);
// The button at the bottom right of the engineering pages that goes back to their menu.
qel::TQelPanel* makeBackToEngineeringButton(QWidget* page, FormPages& pages);

// A message box with only OK, centred over the main form of page, shown modally.
void showNoticeOverMainForm(QWidget& page, const QString& caption, const QString& text);

// A panel of a page bound to parameter id of manager, showing prop; a button when pressable.
qel::TQelPanel* makeBoundPanel(QWidget* parent, const QRect& place, qel::TQelManager* manager, std::uint32_t id,
                               qel::TQelObjProp prop, bool pressable);
// A white bold label on the page colour.
QLabel* makePageLabel(QWidget* parent, const QRect& place, const QString& text, int pixels = 19);

} // namespace monitor
