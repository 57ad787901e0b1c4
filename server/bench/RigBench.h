// The process of a benchmark on the rig: the Qt application, with the CAN plugin's chatter off, and its
// command line (its help, the rig's options and the bench's own, and the rule of --short for the
// bench's own numbers).
#pragma once

#include "ServerRig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QString>

namespace serverbench {

class RigBench {
public:
    // The rig's options are --buses, --rate, --devices, --params, --server-port, --hub-port and --short
    // (2 buses of 2000 frames/s unless told). Ends the program on --help or a bad option, as
    // QCommandLineParser does.
    RigBench(int& argc, char** argv, const QString& description, const QList<QCommandLineOption>& own);

    const RigOptions& rig() const { return m_rig; }
    const QCommandLineParser& parser() const { return m_parser; }
    // The option's number; under --short the brief one unless the option is given.
    double given(const QCommandLineOption& option, double brief) const;

private:
    QCoreApplication m_app;
    QCommandLineParser m_parser;
    RigOptions m_rig;
};

} // namespace serverbench
