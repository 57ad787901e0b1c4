/*
 * Turns the command line into a result the caller acts on and builds the help text, both from one
 * option list, so that an option added there is parsed and printed alike.
 */
#include "server/ServerOptions.h"

#include <QCommandLineParser>

#include <vector>

namespace server {

namespace {

const QCommandLineOption kHelp({"h", "help"}, "Print these options and end.");
const QCommandLineOption kShow("show", "Open the window at start-up, as the tray's \"Открыть\" does "
                                       "(only with [SERVER] SHOW=1).");

const std::vector<QCommandLineOption>& options()
{
    static const std::vector<QCommandLineOption> all{kHelp, kShow};
    return all;
}

} // namespace

ParsedServerOptions parseServerOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    for (const QCommandLineOption& o : options())
        parser.addOption(o);
    ParsedServerOptions parsed;
    // Unlike process(), parse() neither prints nor ends the program; it skips the first argument
    // as the program's name.
    if (!parser.parse(arguments)) {
        parsed.outcome = ParsedServerOptions::Outcome::Error;
        parsed.error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        // Checked before help: "--help extra" gives this error, not the help outcome.
        parsed.outcome = ParsedServerOptions::Outcome::Error;
        parsed.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    } else if (parser.isSet(kHelp)) {
        parsed.outcome = ParsedServerOptions::Outcome::Help;
    }
    // Read whatever the outcome, so "--help --show" sets both: look at outcome first.
    parsed.show = parser.isSet(kShow);
    return parsed;
}

QString serverHelpText()
{
    QString text = QStringLiteral("Usage: QelServer [options]\n\nServes the latest values of the machine's buses to "
                                  "the monitors. Reads QelServer.ini beside the program.\n\nOptions:\n");
    for (const QCommandLineOption& o : options()) {
        QStringList names;
        for (const QString& n : o.names())
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        // The negative width pads on the right: "-h, --help" (10 characters) and "--show" (6) both
        // fill 12, which aligns the descriptions.
        text += QStringLiteral("  %1  %2\n").arg(names.join(QStringLiteral(", ")), -12).arg(o.description());
    }
    return text;
}

} // namespace server
