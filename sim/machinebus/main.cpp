// machinebus_sim: plays the machine's measuring devices on a (virtual) CAN bus.
#include "platform/can/CanBus.h"
#include "platform/sync/QuitOnSignal.h"
#include "sim/machinebus/MachineBusSim.h"
#include "sim/machinebus/ScenarioFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <utility>

// Returns 2 for bad arguments, 1 for a bus that does not open, and otherwise the code of the event
// loop. All arguments are checked before the bus is touched, so a faulty command line leaves no
// trace on it.
int main(int argc, char** argv)
{
    // Without TZ the C library looks at /etc/localtime again at every local time conversion, and
    // the bus plugin makes one per frame; the zone itself stays the same.
    ::setenv("TZ", ":/etc/localtime", 0);
    // --help names the program by its name, not by the path it was started from.
    char name[] = "machinebus_sim";
    // QCoreApplication keeps using argv for as long as it lives, so the array must be declared
    // before app and outlive it.
    argv[0] = name;
    QCoreApplication app(argc, argv);
    // The devices send in rounds a millisecond apart anyway; the bus thread follows the same
    // rhythm instead of waking for every frame it forwards.
    platform::can::CanBus::setEventBatching(std::chrono::milliseconds(1));
    // Mutes Qt's own CAN messages; a bus that does not open is reported by the line printed after
    // start() fails.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Machine bus simulator: hosts the virtual CAN bus and plays the machine's devices.\n"
        "Each device sends frames with identifier = device number and data = parameter (16 bits)\n"
        "and value (32 bits), little-endian; writes to a device (0x400 + device) are printed as\n"
        "WRITE lines and fix that parameter's value. At the end it prints SENT and LAST lines.");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption bus("bus", "Interface, e.g. tcp://127.0.0.1:40000/can0 (plugin: CANBUS_PLUGIN).", "name");
    const QCommandLineOption rate("rate", "Frames per second on the whole bus (default 100).", "n", "100");
    const QCommandLineOption scenario("scenario", "Channels from a scenario INI file instead of the built-in machine.",
                                      "file");
    const QCommandLineOption devices("devices", "Counter devices instead of the machine, e.g. 1,2,3.", "list");
    const QCommandLineOption params("params", "Parameters 1..n of every counter device (default 4).", "n", "4");
    const QCommandLineOption duration("duration", "Seconds to run (default: until a signal).", "s", "0");
    const QCommandLineOption quiet("quiet", "No WRITE lines.");
    parser.addOptions({bus, rate, scenario, devices, params, duration, quiet});
    // Not process(): it ends a bad command line with exit code 1, where bad arguments are 2.
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        // A failed parse() leaves an errorText(). When that is empty, a positional argument led
        // here, so first() has an element to return.
        const QString why = parser.errorText().isEmpty()
                                ? QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first())
                                : parser.errorText();
        std::fprintf(stderr, "machinebus_sim: %s (--help lists the options)\n", why.toLocal8Bit().constData());
        return 2;
    }
    // Comes before the check for --bus, so help works without one. showHelp() ends the process and
    // does not return.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);

    sim::SimOptions options;
    options.bus = parser.value(bus).toStdString();
    bool ok = false;
    // The conversion flags are looked at only in the last check, so with "--rate fast" and an
    // unreadable scenario the user hears about the scenario first.
    options.rate = parser.value(rate).toDouble(&ok);
    bool okDuration = false;
    options.durationS = parser.value(duration).toDouble(&okDuration);
    options.quiet = parser.isSet(quiet);
    // Both options fill options.channels, and the second would silently replace the first.
    if (parser.isSet(scenario) && parser.isSet(devices)) {
        std::fprintf(stderr, "machinebus_sim: --scenario and --devices exclude each other\n");
        return 2;
    }
    if (parser.isSet(scenario)) {
        // readScenario also reports a file without channels as an error, so past this check the
        // list has at least one.
        sim::Scenario read = sim::readScenario(parser.value(scenario).toStdString());
        if (!read.error.empty()) {
            std::fprintf(stderr, "machinebus_sim: %s\n", read.error.c_str());
            return 2;
        }
        options.channels = std::move(read.channels);
    }
    if (parser.isSet(devices)) {
        std::vector<std::uint8_t> ids;
        bool okIds = true;
        // Empty parts are skipped: "1,,3" gives devices 1 and 3, while "," gives none and is
        // caught by ids.empty() below.
        for (const QString& s : parser.value(devices).split(',', Qt::SkipEmptyParts)) {
            // Base 0 follows the C prefixes: "0x0A" is 10 and "010" is 8. The range is tested
            // before the cast to 8 bits, which would turn 300 into 44.
            const uint id = s.toUInt(&okIds, 0);
            okIds = okIds && id <= 254;
            if (!okIds)
                break;
            ids.push_back(static_cast<std::uint8_t>(id));
        }
        bool okParams = false;
        // --params is read only together with --devices; without that option even a bad value goes
        // unnoticed.
        const uint n = parser.value(params).toUInt(&okParams);
        if (!okIds || ids.empty() || !okParams || n == 0 || n > 0xFFFF) {
            std::fprintf(stderr, "machinebus_sim: --devices takes numbers 0..254, --params 1..65535\n");
            return 2;
        }
        options.channels = sim::counterDevices(ids, static_cast<std::uint16_t>(n));
    }
    if (options.bus.empty() || !ok || options.rate < 0 || !okDuration || options.durationS < 0) {
        std::fprintf(stderr, "machinebus_sim: --bus is needed; --rate and --duration take numbers >= 0\n");
        return 2;
    }

    sim::MachineBusSim simulator(options, stdout);
    if (!simulator.start()) {
        // The plugin is looked up only after the failure, to tell a missing plugin from a plugin
        // that does not know this interface.
        const std::string plugin = platform::can::CanBus::pluginFromEnvironment();
        const std::string why = platform::can::CanBus::pluginKnown(plugin)
                                    ? "no such interface or bus for the CAN plugin \"" + plugin + "\""
                                    : "no CAN plugin \"" + plugin + "\" (CANBUS_PLUGIN)";
        std::fprintf(stderr, "machinebus_sim: cannot open bus %s: %s\n", options.bus.c_str(), why.c_str());
        return 1;
    }
    platform::quitOnTerminationSignals();
    const int rc = QCoreApplication::exec();
    // Runs after exec() has returned, so the event loop delivers nothing more to the simulator
    // while it finishes.
    simulator.finish();
    return rc;
}
