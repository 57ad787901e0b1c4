// Test main of tests on the virtual CAN bus: a QCoreApplication, and the hub of processBusName()
// that this process hosts for all its tests, on which PlcLink's CAN adapters open by default.
#include "platform/canadapter/AdapterBus.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("CANBUS_PLUGIN", "virtualcan", 0); // the adapters' bus, also when run outside CTest
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    ::testing::InitGoogleTest(&argc, argv);
    if (testsupport::processHubPort() == 0)
        return 1;
    platform::can::setAdapterInterface(testsupport::processBusName());
    return RUN_ALL_TESTS();
}
