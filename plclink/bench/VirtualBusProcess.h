// What a benchmark against the controller simulator sets up before its first link: the Qt application,
// the virtual bus plugin for the adapters (they take it from the environment) and this process's hub.
#pragma once
#include "plclink/testing/CanTestBus.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdlib>

namespace plclink::test {

class VirtualBusProcess {
public:
    VirtualBusProcess(int& argc, char** argv) : m_app(argc, argv), m_quiet(useVirtualBus()) {}

private:
    static bool useVirtualBus()
    {
        setenv("CANBUS_PLUGIN", "virtualcan", 0);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
        return true;
    }

    QCoreApplication m_app;
    bool m_quiet;
    CanPeer m_hub;
};

} // namespace plclink::test
