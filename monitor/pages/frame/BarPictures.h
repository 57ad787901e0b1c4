// The pictures of the top bar, drawn by the program: the power button, the recording and pause
// marks, the link's two states and the alarm sign.
#pragma once

#include <QImage>
#include <QSize>

namespace monitor {

inline constexpr QSize kBarPictureSize{40, 40};

enum class BarPicture { Off, Record, Pause, Disconnect, Connect, Alarm };

QImage makeBarPicture(BarPicture picture, QSize size = kBarPictureSize);

} // namespace monitor
