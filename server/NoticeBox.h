// How the server tells its user something: a line on stderr, and a message box without owner on a
// display (not on the offscreen and minimal platforms).
#pragma once

#include <QMessageBox>
#include <QString>

namespace server {

// The platform shows windows to a user: neither offscreen nor minimal.
bool OnScreen();

void ShowServerMessage(QMessageBox::Icon icon, const QString& caption, const QString& text);

} // namespace server
