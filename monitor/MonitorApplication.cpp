/*
 * Every event passes through notify, which turns whatever a handler throws into text.
 */
#include "monitor/MonitorApplication.h"

#include <QMessageBox>

#include <exception>

namespace monitor {

MonitorApplication::MonitorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MonitorApplication::notify(QObject* receiver, QEvent* event)
{
    // Kept outside the try so that the box, which runs its own event loop, opens after the
    // exception has ended.
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("Неизвестная ошибка");
    }
    if (m_display)
        m_display(message);
    else
        QMessageBox::critical(nullptr, applicationName(), message);
    return false;
}

} // namespace monitor
