/*
 * Turns the argument list into a ParsedOptions and builds the help text, both from the one list
 * that options() returns. Parsing stops at the first failure or at a help request, and its result
 * is told only through the outcome: nothing is printed and the program is not ended here. The
 * option values are meant to be used only with Outcome::Run.
 */
#include "monitor/core/settings/MonitorOptions.h"

#include <QCommandLineParser>

#include <vector>

namespace monitor {

namespace {

const QCommandLineOption kHelp({"h", "help"}, "Print these options and end.");
const QCommandLineOption kIni("ini",
                              "The INI file in place of the one beside the program (operator settings: the "
                              "same path with .cfg).",
                              "path");
const QCommandLineOption kPage("page", "The caption of the page shown after start-up.", "caption");
const QCommandLineOption kRecord("record", "Record from the first second without the operator: an operation left "
                                           "unsaved goes on, else a new one starts.");
const QCommandLineOption kScreenshot("screenshot", "Write a PNG of the window to path and keep running.", "path");
const QCommandLineOption kScreenshotAfter("screenshot-after", "Milliseconds from start to the screenshot.", "ms",
                                          "8000");

const std::vector<QCommandLineOption>& options()
{
    // An option must be in this list to be recognised by the parser and shown in the help, which
    // keeps this order. The list copies the constants above, so they must be constructed before
    // the first call.
    static const std::vector<QCommandLineOption> all{kHelp, kIni, kPage, kRecord, kScreenshot, kScreenshotAfter};
    return all;
}

} // namespace

ParsedOptions parseMonitorOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    for (const QCommandLineOption& o : options())
        parser.addOption(o);
    ParsedOptions parsed;
    if (!parser.parse(arguments)) {
        parsed.outcome = ParsedOptions::Outcome::Error;
        parsed.error = parser.errorText();
        return parsed;
    }
    // This comes before the help check, so "--help extra" ends as an error and not as help.
    if (!parser.positionalArguments().isEmpty()) {
        parsed.outcome = ParsedOptions::Outcome::Error;
        parsed.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        return parsed;
    }
    // Help is settled before any value is checked: "--help --screenshot-after=x" still gives Help.
    if (parser.isSet(kHelp)) {
        parsed.outcome = ParsedOptions::Outcome::Help;
        return parsed;
    }
    MonitorOptions& o = parsed.options;
    o.ini = parser.value(kIni);
    o.page = parser.value(kPage);
    // Tells --page with an empty caption from no --page at all; the text is empty in both cases.
    o.pageGiven = parser.isSet(kPage);
    o.record = parser.isSet(kRecord);
    o.screenshot = parser.value(kScreenshot);
    bool ok = false;
    // Without the option this converts its declared default, "8000". Text such as "8s", an empty
    // value or a number too large for int clears ok, while "-5" converts and is caught by the sign
    // check. 0 is accepted.
    const int ms = parser.value(kScreenshotAfter).toInt(&ok);
    if (!ok || ms < 0) {
        parsed.outcome = ParsedOptions::Outcome::Error;
        parsed.error =
            QStringLiteral("--screenshot-after takes milliseconds, not '%1'.").arg(parser.value(kScreenshotAfter));
        return parsed;
    }
    o.screenshotAfterMs = ms;
    return parsed;
}

QString monitorHelpText()
{
    QString text = QStringLiteral("Usage: JomMonitor [options]\n\nOptions:\n");
    for (const QCommandLineOption& o : options()) {
        QStringList names;
        for (const QString& n : o.names())
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        QString left = names.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty())
            left += QStringLiteral(" <%1>").arg(o.valueName());
        // The negative width pads on the right to 26 characters, so the descriptions line up:
        // "--screenshot-after <ms>" has 23 and gets 3 spaces. Longer text is not cut but shifts
        // its description.
        text += QStringLiteral("  %1  %2\n").arg(left, -26).arg(o.description());
    }
    return text;
}

} // namespace monitor
