// JomMonitor's share of one core while 1,000 parameters change every 100 ms: the program runs as
// it does on the machine (summary page shown, default refresh), fed by a data server stand-in
// that answers every request with all 1,000 values of the current 100 ms step.
//
//   monitor_cpu_bench [--seconds N] [--request MS]... [--short]   (20 s a case; --short: 1 s)
#include "qel/model/Qel_common.h"
#include "testsupport/BenchOptions.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kParams = 1000;
constexpr int kStepMs = 100;

qel::DataKey keyOf(int id)
{
    // Ids start at 1 and fill groups of 100: id 100 gives the last two arguments 1 and 100, id 101
    // gives 2 and 1. No two ids get the same pair.
    const auto index = static_cast<std::uint32_t>(id - 1);
    return qel::makeDataKey(0, 1, 1 + index / 100, 1 + index % 100);
}

// The monitor's query port is a free one and its folders lie in the bench's own: the shipped 61001
// and the user's data folder may be another run's.
std::string modelIni(quint16 port, int requestMs, const std::string& folder)
{
    std::ostringstream s;
    s << "[TIMER_INTERVAL]\r\nREQUEST=" << requestMs << "\r\n[SERVER_1]\r\nADDR=127.0.0.1\r\nPORT=" << port
      << "\r\n[JOM_SERVER]\r\nPORT=" << testsupport::freePort() << "\r\n[PATHS]\r\nBASE_DIR=" << folder
      << "\r\n[COMMON]\r\nRECEIVE_TIMEOUT=5000\r\n";
    for (int id = 1; id <= kParams; ++id) {
        const qel::DataKeyFields k = qel::splitDataKey(keyOf(id));
        s << "[PARAM_" << id << "]\r\nNAME=Канал " << id
          << "\r\nUNIT_USER=МПа\r\nPDO_SERVICE=1\r\nPDO_DEVICE=" << int(k.device) << "\r\nPDO_PGN=" << k.pgn
          << "\r\nVAL_TYPE=FLOAT\r\nVAL_DEC_POINT=2\r\nVAL_MIN=0\r\n"
          << "VAL_MAX=100\r\nEXTRA=" << (1 | 2 | 4 | 8 | 16)
          << "\r\nZONE_LIM_0=0\r\nZONE_COL_0=2\r\nZONE_TXT_0=Ниже\r\n"
          << "ZONE_MSG_0=1\r\nZONE_LIM_1=100\r\nZONE_COL_1=0\r\nZONE_TXT_1=Норма\r\nZONE_MSG_1=0\r\n"
          << "ZONE_LIM_DEF=0\r\nZONE_COL_DEF=2\r\nZONE_TXT_DEF=Выше\r\nZONE_MSG_DEF=1\r\n";
    }
    return s.str();
}

// Answers every block with the values of the current step, each parameter on its own wave.
class ServerStandIn : public QObject {
public:
    ServerStandIn()
    {
        m_clock.start();
        // Port 0 lets the system pick a free port, which port() can report only after this call.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // The request's content is dropped, for the reply is the same whatever was
                    // asked. One readyRead counts as one request, so requests that arrive together
                    // get one block.
                    s->readAll();
                    ++requests;
                    const QByteArray reply = block();
                    s->write(reply);
                });
                // Without this a closed socket would stay until the server, its parent, is
                // destroyed.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    long requests = 0;

private:
    QByteArray block() const
    {
        // Whole steps since the start: 250 ms gives step 2. Requests inside one 100 ms step
        // therefore get identical values, and the next step changes them. The wave below stays
        // between 5 and 95, inside the model's VAL_MIN and VAL_MAX.
        const double step = std::floor(double(m_clock.elapsed()) / kStepMs);
        std::vector<std::uint8_t> bytes;
        bytes.reserve(kParams * qel::QEL_MSG_SIZE);
        for (int id = 1; id <= kParams; ++id) {
            const float v = float(50.0 + 45.0 * std::sin(step * 0.05 + id));
            qel::appendQelMsg(bytes, {keyOf(id), std::bit_cast<std::uint32_t>(v)});
        }
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

    QTcpServer m_server;
    QElapsedTimer m_clock;
};

using testsupport::cpuSeconds;

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// Measures one request period. The server comes first because its port goes into the INI file; the
// process object is declared after the server and the folder, so it is destroyed before them on
// every return.
bool runCase(int requestMs, int seconds)
{
    ServerStandIn server;
    const testsupport::TempDir dir("monitor_cpu_bench");
    const std::string ini =
        dir.writeWindows1251("JomMonitor.ini", modelIni(server.port(), requestMs, dir.file("base")));

    QProcess monitor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    // The child's runtime folder is the bench's own, which keeps what it stores there apart from
    // the user's other programs.
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path().string()));
    monitor.setProcessEnvironment(env);
    monitor.setProcessChannelMode(QProcess::ForwardedChannels);
    monitor.start(QStringLiteral(JOMMONITOR_BIN), {"--ini", QString::fromStdString(ini), "--page", "Сводка"});
    if (!monitor.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", JOMMONITOR_BIN);
        return false;
    }
    pump(seconds > 1 ? 4000 : 3000); // start-up, first exchange at 2.5 s
    // The counters are read after the warm-up and only their differences are reported, so start-up
    // work does not raise the share.
    const long requestsBefore = server.requests;
    const double cpuBefore = cpuSeconds(monitor.processId());
    QElapsedTimer wall;
    wall.start();
    pump(seconds * 1000);
    // The CPU time has to be read before terminate(), while the process still exists.
    const double cpu = cpuSeconds(monitor.processId()) - cpuBefore;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const long requests = server.requests - requestsBefore;
    // On Unix this sends SIGTERM, which lets the monitor leave its event loop and shut down in
    // order; the wait gives it up to 10 s.
    monitor.terminate();
    monitor.waitForFinished(10000);

    // With 0.6 s of CPU over 20 s of wall time the share is 3.00% and the goal figure 0.60; a goal
    // figure above 1 misses the goal.
    const double share = 100.0 * cpu / elapsed;
    std::printf("REQUEST=%5d ms  UPDATE=150 ms  %d parameters  %5.1f blocks/s received  "
                "CPU %5.2f%% of one core  (%.2f of the 5%% goal)\n",
                requestMs, kParams, double(requests) / elapsed, share, share / 5.0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const testsupport::BenchOptions options(argc, argv, {"--seconds", "--request"});
    // At least one second, since the elapsed time is a divisor in runCase.
    const int seconds = std::max(1, static_cast<int>(options.number("--seconds", options.isShort() ? 1 : 20)));
    std::vector<int> requests;
    // Values below 1 are skipped and fractions cut, so 250.9 becomes 250. If nothing remains, the
    // default periods run.
    for (const double ms : options.numbers("--request"))
        if (ms >= 1)
            requests.push_back(static_cast<int>(ms));
    if (requests.empty())
        requests = {kStepMs, 5000}; // every change received; the program's default period
    std::printf("JomMonitor CPU share, values changing every %d ms, %d s per case\n", kStepMs, seconds);
    for (int r : requests)
        if (!runCase(r, seconds))
            return 1;
    return 0;
}
