// JomMonitor's command line.
#pragma once

#include <QString>
#include <QStringList>

namespace monitor {

struct MonitorOptions {
    // Empty: the INI file beside the program.
    QString ini;
    // Empty: the start page.
    QString page;
    bool pageGiven = false;
    // Empty: no screenshot.
    QString screenshot;
    int screenshotAfterMs = 8000;
    // The file page records from its first second without the operator.
    bool record = false;
};

struct ParsedOptions {
    enum class Outcome { Run, Help, Error };
    Outcome outcome = Outcome::Run;
    MonitorOptions options;
    // The error, for Outcome::Error.
    QString error;
};

// arguments as the application object leaves them: the program first, the toolkit's own options
// already taken out.
ParsedOptions parseMonitorOptions(const QStringList& arguments);

QString monitorHelpText();

} // namespace monitor
