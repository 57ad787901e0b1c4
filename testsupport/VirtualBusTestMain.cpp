// Test main of tests on the virtual CAN bus: a Qt application, and the hub of processBusName()
// that this process hosts for all its tests.
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    ::testing::InitGoogleTest(&argc, argv);
    if (testsupport::processHubPort() == 0)
        return 1;
    return RUN_ALL_TESTS();
}
