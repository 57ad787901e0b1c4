// The white triangle on the paging and scrolling buttons, a picture that a touch passes through
// to its button.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

class QLabel;
class QWidget;

namespace monitor {

enum class ArrowDirection { Left, Right, Up, Down };

QImage makeArrowImage(QSize size, ArrowDirection direction, std::uint32_t color = 0xFFFFFF);

// The arrow centred on button, at its present size.
QLabel* addArrowPicture(QWidget* button, QSize size, ArrowDirection direction);

} // namespace monitor
