// How the server tells its user something: every notice is a line on stderr, and on a display a
// message box too.
#pragma once

#include <QMessageBox>
#include <QString>

namespace server {

// The platform shows windows to a user: neither offscreen nor minimal.
bool OnScreen();

// A line on standard error, "QelServer: " first, as every line the server writes there.
void TellOnStandardError(const std::string& line);

// A message box without owner, on a display only; returns once it is closed, or once a signal
// ended the program's event loops.
void ShowServerBox(QMessageBox::Icon icon, const QString& caption, const QString& text);

// Every notice of the server: its line on standard error, then its box on a display.
void ShowServerMessage(QMessageBox::Icon icon, const QString& caption, const QString& text);

} // namespace server
