// The pictures of the main page, drawn by the program: the zero button's three looks and the
// plate behind depth and speed.
#pragma once

#include "monitor/pages/mainview/MainView.h"

#include <QImage>
#include <QSize>

namespace monitor {

inline constexpr QSize kZeroButtonSize{159, 48};

QImage makeZeroButtonImage(ZeroButton::Look look);

QImage makeReadoutPlate(QSize size);

} // namespace monitor
