// The base of JomMonitor's pages: a borderless form with a caption, placed on one of the main
// form's areas, that repaints what it shows when the main form's refresh event reaches it.
#pragma once

#include "monitor/core/link/RefreshEvent.h"

#include <QEvent>
#include <QString>
#include <QWidget>

namespace monitor {

class MonitorPage : public QWidget {
    Q_OBJECT
public:
    MonitorPage(QString caption, QWidget* parent);

    const QString& caption() const { return m_caption; }

protected:
    // What the page does on every refresh it receives.
    virtual void refreshPage() = 0;
    bool event(QEvent* e) override;
    // Pages follow their parent's size (aligned to the client area).
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString m_caption;
};

} // namespace monitor
