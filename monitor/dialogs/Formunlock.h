// The floating unlock button: it shows itself over the screen while the controller reports its
// control word with the unlocked bit clear, and a touch sends the unlock command.
#pragma once

#include "monitor/core/dialogs/UnlockGate.h"
#include "platform/tick/Tick.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace qel {
class TQelManager;
}

namespace monitor {

class TfrmUnlock final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 235;
    static constexpr int kHeight = 150;

    using ModelOf = std::function<qel::TQelManager*()>;

    // mainForm: where it appears; model: the main form's data model, null while there is none.
    TfrmUnlock(QWidget* mainForm, ModelOf model, const platform::Clock& clock = platform::systemClock());

    QLabel* Image1 = nullptr;

    // The main form's refresh, which it gets also while hidden.
    void refresh();
    void Image1MouseUp();

protected:
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QWidget* m_mainForm;
    ModelOf m_model;
    const platform::Clock& m_clock;
    UnlockGate m_gate;
};

} // namespace monitor
