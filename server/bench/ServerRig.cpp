/*
 * Runs QelServer as a child process against one simulator process per bus, and turns what those
 * processes report into figures. start() builds an INI file whose service sections follow the
 * order of the buses, brings the simulators up before the server and returns once a TCP connection
 * to the server succeeds. The bus index ties everything together: simulator b feeds service b + 1,
 * and stopBuses() puts that same number into the data keys. stopBuses() uses up the list of
 * simulators, so their totals can be read once; the destructor ends whatever is still running.
 */
#include "ServerRig.h"

#include "platform/can/CanBus.h"
#include "qel/model/Qel_common.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/EventWait.h"
#include "testsupport/TestPorts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace serverbench {

ServerRig::ServerRig(const RigOptions& options) : m_options(options) {}

ServerRig::~ServerRig()
{
    stopBuses();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
}

bool ServerRig::start()
{
    if (!testsupport::givenPortFree(m_options.serverPort, "QelServer's"))
        return false;
    // With hubPort 0 the loop is skipped. With hubPort 5000 and 3 buses it checks 5000, 5001 and
    // 5002, before any process is started.
    for (int b = 0; m_options.hubPort && b < m_options.buses; ++b)
        if (!testsupport::givenPortFree(static_cast<quint16>(m_options.hubPort + b), "the virtual bus's hub"))
            return false;
    m_dir = std::make_unique<testsupport::TempDir>("qelserver-bench");
    const std::string dir = m_dir->path().string();
    // The server finds its INI file by its own name and folder.
    testsupport::placeProgram(m_options.serverProgram.empty() ? QELSERVER_BIN : m_options.serverProgram, dir);
    const QProcessEnvironment env = testsupport::childEnvironment(dir);

    m_serverPort = m_options.serverPort ? m_options.serverPort : testsupport::freePort();
    std::string ini = "[SERVER]\r\nPORT=" + std::to_string(m_serverPort) + "\r\n";
    QString deviceList;
    // 3 devices give "1,2,3".
    for (int d = 1; d <= m_options.devices; ++d)
        deviceList += (d > 1 ? "," : "") + QString::number(d);
    for (int b = 0; b < m_options.buses; ++b) {
        const quint16 hub = m_options.hubPort ? static_cast<quint16>(m_options.hubPort + b)
                                              : platform::can::CanBus::hostVirtualHubOnFreePort();
        if (hub == 0) {
            std::fprintf(stderr, "bench: no loopback port for a virtual bus's hub\n");
            return false;
        }
        const std::string bus = testsupport::busName(hub);
        m_busNames.push_back(bus);
        ini += "[SERVICE_" + std::to_string(b + 1) + "]\r\nDRIVER=CC_QEL\r\nPORT=" + bus + "\r\n";
        auto sim = std::make_unique<QProcess>();
        sim->setProcessEnvironment(env);
        // Only standard error is passed through: standard output stays readable here, for the
        // start-up line and for the totals that stopBuses() parses.
        sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim->start(QStringLiteral(MACHINEBUS_SIM_BIN), {"--bus", QString::fromStdString(bus), "--devices", deviceList,
                                                        "--params", QString::number(m_options.params), "--rate",
                                                        QString::number(m_options.rate), "--quiet", "--duration", "0"});
        m_sims.push_back(std::move(sim));
    }
    // All simulators are launched before the first wait, so they start up side by side.
    // canReadLine() leaves the line in the buffer; stopBuses() reads it later with the rest.
    for (auto& sim : m_sims)
        if (!sim->waitForStarted(5000) || !testsupport::waitFor([&] { return sim->canReadLine(); }, 5000)) {
            std::fprintf(stderr, "bench: a simulator did not start\n");
            return false;
        }
    m_dir->write("QelServer.ini", ini);

    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::ForwardedChannels);
    m_server.start(QString::fromStdString(m_dir->file("QelServer")), {});
    if (!m_server.waitForStarted(5000)) {
        std::fprintf(stderr, "bench: QelServer did not start\n");
        return false;
    }
    // A server that ends at once says why on its standard error, which the rig passes on.
    QTcpSocket probe;
    // The wait also ends when the server process does, so true alone does not mean that it
    // listens; the state is therefore checked first below.
    const bool listens = testsupport::waitFor(
        [&] {
            probe.abort();
            probe.connectToHost(QHostAddress::LocalHost, m_serverPort);
            return m_server.state() != QProcess::Running || probe.waitForConnected(100);
        },
        10000);
    if (m_server.state() != QProcess::Running) {
        std::fprintf(stderr, "bench: QelServer ended with exit code %d (2: port %u already served)\n",
                     m_server.exitCode(), unsigned{m_serverPort});
        return false;
    }
    if (!listens) {
        std::fprintf(stderr, "bench: QelServer does not listen on port %u\n", unsigned{m_serverPort});
        return false;
    }
    return true;
}

ServerEnd ServerRig::terminateServer()
{
    ServerEnd end;
    QElapsedTimer t;
    t.start();
    m_server.terminate();
    // After a timeout or a crash exitCode keeps its -1, while seconds still holds the time waited.
    if (m_server.waitForFinished(30000) && m_server.exitStatus() == QProcess::NormalExit)
        end.exitCode = m_server.exitCode();
    end.seconds = double(t.nsecsElapsed()) / 1e9;
    return end;
}

BusesSent ServerRig::stopBuses()
{
    BusesSent sent;
    for (std::size_t b = 0; b < m_sims.size(); ++b) {
        QProcess& sim = *m_sims[b];
        sim.terminate();
        sim.waitForFinished(10000);
        for (const QByteArray& line : sim.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            // "SENT 18000 seconds=2" adds 18000 frames and 9000 frames/s; the rates of the buses
            // add up. The floor of 0.001 keeps a zero time from dividing by zero.
            if (f.size() >= 3 && f[0] == "SENT" && f[2].startsWith("seconds=")) {
                sent.frames += f[1].toULongLong();
                sent.framesPerSecond += f[1].toDouble() / std::max(0.001, f[2].mid(8).toDouble());
            }
            // On the first bus "LAST 3 7 42 5" stores 42 under makeDataKey(0, 1, 3, 7).
            if (f.size() == 5 && f[0] == "LAST" && f[4].toUInt() > 0) // keys never sent are no loss
                sent.last[qel::makeDataKey(0, static_cast<std::uint32_t>(b + 1), f[1].toUInt(), f[2].toUInt())] =
                    f[3].toUInt();
        }
    }
    // Makes a second call, such as the destructor's, return zeros at once.
    m_sims.clear();
    return sent;
}

// The time is checked only between rounds, so a slow callback can overrun ms; with ms 0 nothing
// runs.
void pump(int ms, const std::function<void()>& each)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (each)
            each();
        // Gives up the processor between rounds, so that the loop does not spin beside the
        // processes under load.
        QThread::msleep(1);
    }
}

} // namespace serverbench
