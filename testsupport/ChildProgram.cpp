/*
 * Runs programs under test as child processes and gathers their standard output. Output is moved
 * from the QProcess into m_output whenever output() is called and once more in kill(), so the text
 * outlives the process object. stop() asks first and then goes through kill() for the clean-up in
 * either case, and the destructor relies on it.
 */
#include "testsupport/ChildProgram.h"

#include "testsupport/EventWait.h"

#include <QTcpSocket>

#include <filesystem>

namespace testsupport {

QProcessEnvironment childEnvironment(const std::string& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CANBUS_PLUGIN", "virtualcan");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!runtimeDir.empty())
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
    return env;
}

void placeProgram(const std::string& binary, const std::string& dir)
{
    namespace fs = std::filesystem;
    const fs::path program = fs::path(dir) / fs::path(binary).filename();
    std::error_code ec;
    fs::create_hard_link(binary, program, ec);
    // A hard link cannot span file systems; the program is then copied over whatever has its name.
    // This call takes no error code, so a failed copy throws.
    if (ec)
        fs::copy_file(binary, program, fs::copy_options::overwrite_existing);
}

bool acceptsConnections(quint16 port, int probeMs)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(probeMs);
}

ChildProgram::~ChildProgram() { stop(); }

bool ChildProgram::start(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                         QProcess::ProcessChannelMode mode)
{
    // A new start drops the text of the run before, so waitForOutput() cannot match an old line.
    m_output.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(mode);
    m_process->start(program, args);
    return m_process->waitForStarted(5000);
}

void ChildProgram::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    // Waiting before the read catches what the child printed last; after the reset process()
    // returns null and running() false.
    m_process->waitForFinished(5000);
    m_output += m_process->readAllStandardOutput();
    m_process.reset();
}

void ChildProgram::stop()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        m_process->waitForFinished(3000);
    }
    kill();
}

bool ChildProgram::running() const { return m_process && m_process->state() == QProcess::Running; }

QByteArray ChildProgram::output()
{
    if (m_process)
        m_output += m_process->readAllStandardOutput();
    return m_output;
}

bool ChildProgram::waitForOutput(const QByteArray& text, int timeoutMs)
{
    // The whole collected text is searched on each poll, so text printed before the call counts
    // and a match may span two reads.
    return waitFor([&] { return output().contains(text); }, timeoutMs);
}

} // namespace testsupport
