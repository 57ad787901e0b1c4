// Test main for the window tests: an application made offscreen before anything asks for a screen,
// with the CAN adapters on the virtual bus; the tests answer the message boxes themselves.
#include "plclink/window/QtMessageBox.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("CANBUS_PLUGIN", "virtualcan", 0);
    QApplication app(argc, argv);
    plclink::app::AnswerBoxesInProcess();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
