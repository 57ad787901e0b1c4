// Test main of tests that need Qt events but no screen: a QCoreApplication. Started with
// --host-hub PORT, the program only hosts a virtual hub (see HubProcess).
#include "testsupport/HubProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    if (argc == 3 && std::strcmp(argv[1], testsupport::kHostHubOption) == 0)
        return testsupport::runHub(static_cast<quint16>(std::atoi(argv[2])));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
