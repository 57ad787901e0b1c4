// The refresh the main form posts every refresh period to its pages and its floating unlock
// button (their WM_USER+2).
#pragma once

#include <QEvent>

namespace monitor {

inline const QEvent::Type kRefreshEvent = static_cast<QEvent::Type>(QEvent::User + 2);

} // namespace monitor
