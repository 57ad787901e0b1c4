// The main of the link's tests that need Qt events: a Qt application for the serial controls and the
// bus, and one virtual CAN hub on a free port that this process hosts for all its tests.
#include "plclink/testing/CanTestBus.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("CANBUS_PLUGIN", "virtualcan", 0);  // the adapters' bus, also when run outside CTest
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    ::testing::InitGoogleTest(&argc, argv);
    platform::can::CanBus hub;
    if (!hub.open(plclink::testing::testBusName(), testsupport::virtualBus(true)))
        return 1;
    platform::can::setAdapterInterface(plclink::testing::testBusName());
    return RUN_ALL_TESTS();
}
