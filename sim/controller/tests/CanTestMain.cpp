// Tests on the virtual CAN bus: this process hosts one hub on a free port for all of them.
#include "CanTestBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    ::testing::InitGoogleTest(&argc, argv);
    platform::can::CanBus hub;
    if (!hub.open(sim::controller::testing::testBusName(), testsupport::virtualBus(true)))
        return 1;
    return RUN_ALL_TESTS();
}
