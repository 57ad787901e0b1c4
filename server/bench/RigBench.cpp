/*
 * Turns a bench's command line into the settings of its rig, parsing the common options together
 * with the bench's own and limiting most of the numbers to usable ranges. The constructor does all
 * of this, so the settings are complete before the bench starts anything, and given() later reads
 * the bench's own numeric options by the same rule for the brief form.
 */
#include "RigBench.h"

#include <QLoggingCategory>

#include <algorithm>

namespace serverbench {

RigBench::RigBench(int& argc, char** argv, const QString& description, const QList<QCommandLineOption>& own)
    : m_app(argc, argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
    m_parser.addOptions(
        {{"buses", "Simulated buses, one service each (1..9, default 9).", "n", "9"},
         {"rate", "Frames per second on each bus (default 9000, a full 1 Mbit/s bus).", "n", "9000"},
         {"devices", "Devices per bus (default 10).", "n", "10"},
         {"params", "Parameters per device (default 10).", "n", "10"},
         {"server-port", "QelServer's port (default: a free one).", "port", "0"},
         {"hub-port", "The first bus's hub port, the next buses on the ports after it (default: free ones).", "port",
          "0"},
         {"short", "The brief form that tools/bench runs: 2 buses of 2000 frames/s unless told, every figure."}});
    m_parser.addOptions(own);
    m_parser.process(m_app);

    m_rig.brief = m_parser.isSet("short");
    m_rig.buses = std::clamp(m_parser.value("buses").toInt(), 1, 9);
    m_rig.rate = m_parser.value("rate").toDouble();
    // The brief values replace only what was not given: --short alone means 2 buses at 2000
    // frames/s, and --short --buses 5 means 5 at 2000.
    if (m_rig.brief) {
        m_rig.buses = m_parser.isSet("buses") ? m_rig.buses : 2;
        m_rig.rate = m_parser.isSet("rate") ? m_rig.rate : 2000;
    }
    m_rig.devices = std::clamp(m_parser.value("devices").toInt(), 1, 200);
    m_rig.params = std::max(1, m_parser.value("params").toInt());
    m_rig.serverPort = static_cast<quint16>(std::clamp(m_parser.value("server-port").toInt(), 0, 65535));
    // Up to 9 buses take consecutive ports, so the first may be at most 65527 for the ninth to fit
    // at 65535.
    m_rig.hubPort = static_cast<quint16>(std::clamp(m_parser.value("hub-port").toInt(), 0, 65535 - 8));
}

double RigBench::given(const QCommandLineOption& option, double brief) const
{
    return m_rig.brief && !m_parser.isSet(option) ? brief : m_parser.value(option).toDouble();
}

} // namespace serverbench
