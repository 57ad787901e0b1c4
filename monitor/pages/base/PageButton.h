// The pages' touch button: a rounded blue panel with a white bold caption.
#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace qel {
class TQelPanel;
}

namespace monitor {

qel::TQelPanel* makePageButton(QWidget* parent, const QRect& place, const QString& text = {});

} // namespace monitor
