// The pictures of the main window, the about box and the good-bye screen, drawn by the program.
#pragma once
#include <QColor>
#include <QPixmap>
#include <QSize>

namespace plclink::app {

inline const QColor kLineColour{0xFD, 0x91, 0x22};
inline const QColor kBackgroundColour{0xC5, 0xC5, 0xC5};

// The main window's background: a soft sweep over the grey with a faint circuit trace.
QPixmap MainBackground(QSize size);
// A controller module with its status lights and a cable to a PC: Image1 and the screens' picture.
QPixmap ControllerPicture(int side);
// An arrow between two chips, the transfer: Image2.
QPixmap TransferPicture(int side);

} // namespace plclink::app
