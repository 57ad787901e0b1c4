// QelServer's command line: --show and --help.
#pragma once

#include <QString>
#include <QStringList>

namespace server {

struct ParsedServerOptions {
    enum class Outcome { Run, Help, Error } outcome = Outcome::Run;
    bool show = false; // open the window at start-up, as the tray's "Открыть" does
    QString error;     // names the option or argument
};

// arguments: the program's name first, as QCoreApplication::arguments() gives them.
ParsedServerOptions parseServerOptions(const QStringList& arguments);
QString serverHelpText();

} // namespace server
