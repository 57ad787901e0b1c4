// Test main of widget and window tests: a QApplication made offscreen before anything asks for a
// screen, with the CAN buses on the virtual bus.
#include <QApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("CANBUS_PLUGIN", "virtualcan", 0);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
