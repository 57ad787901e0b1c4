// QelServer: serves the values of the machine's buses to the monitors over TCP.
// Exit codes: 0 after "Выход" or a termination signal, 1 without an INI file, 2 when another
// QelServer runs on the same port.
#include "platform/sync/QuitOnSignal.h"
#include "server/Formmain.h"
#include "server/ServerConfig.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    const std::string iniPath = server::ProgramIniPath(QCoreApplication::applicationFilePath().toStdString());
    server::TfrmMain form(iniPath);
    switch (form.StartResult()) {
    case server::InstanceCheck::Result::NoIniFile:
        return 1;
    case server::InstanceCheck::Result::AlreadyRunning:
        return 2;
    case server::InstanceCheck::Result::Started:
        break;
    }
    platform::quitOnTerminationSignals();
    return QApplication::exec();
}
