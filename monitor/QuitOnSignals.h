// Ends the event loop on SIGINT and SIGTERM, so the program shuts down in its normal order.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace monitor {

class QuitOnSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace monitor
