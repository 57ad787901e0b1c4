// The panels of the touch dialogs: title strips, keys and fields in one of the dialogs' looks.
#pragma once

#include "qel/controls/Qelpanel.h"

#include <QRect>
#include <QString>

class QLineEdit;

#include <cstdint>

namespace monitor {

struct DialogLook {
    std::uint32_t colorStart; // TColor, top of the vertical gradient
    std::uint32_t colorEnd;
    std::uint32_t textColor;
};

// Blue keys with white text: the numeric input and list dialogs.
inline constexpr DialogLook kBlueLook{0xC88000, 0x664000, 0xFFFFFF};
// Yellow keys with black text on orange: the password dialog.
inline constexpr DialogLook kYellowLook{0x00FFFF, 0x00C0FF, 0x000000};

// A panel with rounded corners; a button shows its pressed look while touched.
qel::TQelPanel* makeDialogPanel(QWidget* parent, const DialogLook& look, const QString& text, int fontSize, bool button,
                                qel::TTextAlign align = qel::taMidCenter);

// The title strip across the top of a dialog with its "X" at the right.
struct TitleStrip {
    qel::TQelPanel* caption;
    qel::TQelPanel* close;
};
inline constexpr int kTitleHeight = 44;
TitleStrip makeTitleStrip(QWidget* parent, const DialogLook& look, const QString& title);
// Places the strip across width.
void placeTitleStrip(const TitleStrip& strip, int width);

// The black entry field of a keypad dialog: centred text 43 pixels high in textColor (a CSS name).
QLineEdit* makeEntryField(QWidget* parent, QRect at, const QString& textColor);

} // namespace monitor
