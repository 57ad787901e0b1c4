// controller_sim: the simulated controller on a pseudo-terminal and/or the CAN bus.
#include "sim/controller/CommandLine.h"
#include "sim/controller/ControllerSim.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {
// Builds the controller from the command line, prepares its model, opens the chosen links and runs
// Qt's event loop until SIGINT or SIGTERM. The model is prepared before a link starts, so the
// first request already meets the chosen faults and memory. Lines on standard output tell a
// calling program where to connect and when all is ready.
volatile std::sig_atomic_t g_stopRequested = 0;
// Only sets a flag, because quitting Qt is not allowed inside a signal handler; the timer in main
// does that.
void requestStop(int) { g_stopRequested = 1; }
} // namespace

int main(int argc, char** argv)
{
    using namespace sim::controller;
    const ParsedCommandLine parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // No options means there is nothing to run: status 2 after an error, 0 otherwise.
    if (!parsed.options) {
        (parsed.error ? std::cerr : std::cout) << parsed.message;
        return parsed.error ? 2 : 0;
    }
    const SimOptions& o = *parsed.options;
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));

    ControllerSim sim(o.config);
    ControllerModel& model = sim.model();
    model.setFaults(o.faults);
    if (o.applicationBytes > 0) {
        Bytes program(o.applicationBytes);
        for (std::size_t i = 0; i < program.size(); ++i)
            program[i] = static_cast<std::uint8_t>(i * 7 + 3);
        model.loadApplication(program);
    }
    if (!o.fileFlashChain.empty())
        model.writeFileFlashChain(o.fileFlashChain);
    if (o.mapLength)
        model.setMapResponseLength(*o.mapLength);
    for (const auto& [code, status] : o.refusals)
        model.setRefusal(code, status);

    if (o.serial) {
        if (!sim.startSerial(o.ptyLink)) {
            std::cerr << "controller_sim: cannot serve a pseudo-terminal"
                      << (o.ptyLink.empty() ? "" : " at " + o.ptyLink) << "\n";
            return 1;
        }
        // The flush matters when output goes to a pipe, where a waiting reader would otherwise not
        // see the line.
        std::cout << "pty " << sim.slavePath() << std::endl;
    }
    if (!o.canInterface.empty()) {
        if (!sim.startCan(o.canInterface, o.hostHub, o.canPlugin)) {
            std::cerr << "controller_sim: cannot open CAN interface " << o.canInterface << "\n";
            return 1;
        }
        std::cout << "can " << o.canInterface << " node " << model.nodeId() << std::endl;
    }
    std::cout << "ready" << std::endl;

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (g_stopRequested)
            QCoreApplication::quit();
    });
    // A stop request is noticed within about 50 ms.
    watch.start(50);
    QCoreApplication::exec();
    // Stopped first, so the totals below are read after the links have ended.
    sim.stop();
    const WireCounters c = model.counters();
    std::cout << "requests " << model.requests().size() << " garbled " << c.garbledBytes << " checksum-errors "
              << c.parser.checksumErrors << " abandoned " << c.abandonedResponses << std::endl;
    return 0;
}
