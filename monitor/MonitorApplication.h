// The application object: an exception that escapes an event handler is shown to the operator
// and the program goes on, instead of ending it.
#pragma once

#include <QApplication>

#include <functional>

namespace monitor {

class MonitorApplication final : public QApplication {
    Q_OBJECT
public:
    using ExceptionDisplay = std::function<void(const QString& message)>;

    MonitorApplication(int& argc, char** argv);
    // A standard error box unless something else is put in.
    void setExceptionDisplay(ExceptionDisplay display) { m_display = std::move(display); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    ExceptionDisplay m_display;
};

} // namespace monitor
