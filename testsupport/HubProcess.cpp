/*
 * Starts the running test executable again with the hub option and port, and waits for the word
 * "hub" in its output. The child's side is runHub(), which prints that word only after the bus is
 * open, so a successful start() means the hub can be used.
 */
#include "testsupport/HubProcess.h"

#include "testsupport/TestPorts.h"

#include <QCoreApplication>

#include <cstdio>

namespace testsupport {

HubProcess::HubProcess(quint16 port) : m_port(port) {}

bool HubProcess::start()
{
    return m_program.start(QCoreApplication::applicationFilePath(), {kHostHubOption, QString::number(m_port)},
                           childEnvironment(), QProcess::MergedChannels) &&
           m_program.waitForOutput("hub", 5000);
}

void HubProcess::kill() { m_program.kill(); }

int runHub(quint16 port)
{
    platform::can::CanBus bus;
    if (!bus.open(busName(port), virtualBus(true)))
        return 1;
    std::fputs("hub\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace testsupport
