// The blue rounded button of the bars and the menu, white bold Arial of 19 pixels.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace qel {
class TQelPanel;
}

namespace monitor {

qel::TQelPanel* makePageButton(QWidget* parent, const QString& text, std::uint32_t colorStart);

} // namespace monitor
