/*
 * One program plays two parts: given --host-hub and a port it opens a hosting bus and runs the
 * event loop until killed, otherwise it runs the tests, and HubProcess starts the same executable
 * in the first part.
 */
#include "platform/can/testing/CanTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdlib>
#include <cstring>

namespace cantest {

HubProcess::HubProcess(quint16 port) : m_port(port) {}

bool HubProcess::start()
{
    return m_program.start(QCoreApplication::applicationFilePath(), {"--host-hub", QString::number(m_port)},
                           childEnvironment()) &&
           m_program.waitForOutput("hub", 5000);
}

void HubProcess::kill() { m_program.kill(); }

int runHub(quint16 port)
{
    platform::can::CanBus bus;
    if (!bus.open(busName(port), virtualBus(true)))
        return 1;
    std::fputs("hub\n", stdout);
    // Output to a pipe is buffered, so without the flush HubProcess::start would wait out its 5000
    // ms.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace cantest

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    if (argc == 3 && std::strcmp(argv[1], "--host-hub") == 0)
        return cantest::runHub(static_cast<quint16>(std::atoi(argv[2])));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
