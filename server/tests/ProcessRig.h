// Real processes for the integration tests: the machine bus simulator and QelServer from an
// INI fixture in a folder of its own, and a loopback client of the data link.
#pragma once

#include "qel/model/Qel_common.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>

#include <map>
#include <string>
#include <vector>

namespace servertest {

class Simulator {
public:
    Simulator(quint16 hubPort, QStringList extraArgs);
    ~Simulator();
    bool start();
    void kill();
    // Waits until a line of the simulator's output contains text.
    bool waitForOutput(const QByteArray& text, int timeoutMs = 5000);
    QByteArray output();

private:
    quint16 m_hubPort;
    QStringList m_args;
    testsupport::ChildProgram m_program;
};

// An X display of its own (Xvfb on the first free number), without a notification area.
class XDisplay {
public:
    // False when Xvfb did not start.
    bool start();
    // ":N"
    const QString& name() const { return m_name; }

private:
    QString m_name;
    testsupport::ChildProgram m_program;
};

// A QelServer program in a folder of its own with its INI file.
class ServerProcess {
public:
    // runtimeDir holds the instance locks; empty: the program's own folder. No INI file without iniText.
    ServerProcess(const testsupport::TempDir& dir, const std::string& iniText, const std::string& runtimeDir = {});
    ~ServerProcess();
    // Without the variables named in unset (a display's, for instance).
    bool start(const QStringList& args = {}, const QStringList& unset = {});
    // The program and its arguments that start it from the next start on, as another user for one.
    void setLauncher(const QStringList& launcher) { m_launcher = launcher; }
    // A variable of its environment from the next start on.
    void setVariable(const QString& name, const QString& value) { m_variables.insert(name, value); }
    // Polls until the data link port accepts a connection.
    bool waitUntilListening(quint16 port, int timeoutMs = 10000);
    // Exit code once it ended by itself, -1 when it did not within the time.
    int waitForExit(int timeoutMs = 10000);
    void terminate();
    void sendSignal(int signal);
    QByteArray standardError();
    QByteArray standardOutput() { return m_program.output(); }
    bool running() const;

private:
    std::string m_dir;
    std::string m_runtimeDir;
    QProcessEnvironment m_variables;
    QStringList m_launcher;
    testsupport::ChildProgram m_program;
};

class LinkClient {
public:
    bool connectTo(quint16 port);
    void send(const std::vector<qel::stc_qel_msg>& records);
    void sendRaw(const QByteArray& bytes);
    // Sends the control record until a reply with at least one record comes.
    std::vector<qel::stc_qel_msg> request(int timeoutMs = 3000);
    // Everything received within ms.
    QByteArray collect(int ms);
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
};

// Every [SERVER] key given, the ones but PORT at their defaults.
std::string serverIni(quint16 serverPort, const std::vector<std::string>& serviceSections);
std::string canService(int n, quint16 hubPort);

} // namespace servertest
