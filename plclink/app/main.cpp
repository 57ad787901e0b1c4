#include "plclink/app/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    frmMain window;
    window.Load();
    window.show();
    return application.exec();
}
