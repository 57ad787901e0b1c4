// The check box picture of the settings pages, drawn by the program: a white box, ticked or
// empty, or a grey one with a dash while what it shows is not known. It only shows what the page
// sets; a touch lifted over it is the page's to act on.
#pragma once

#include "monitor/pages/settings/CheckState.h"

#include <QLabel>

namespace monitor {

class CheckPicture final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSize = 40;

    explicit CheckPicture(QWidget* parent);

    CheckState state() const { return m_state; }
    bool ticked() const { return m_state == CheckState::Ticked; }
    bool known() const { return m_state != CheckState::Unknown; }
    void setState(CheckState state);
    void setTicked(bool ticked) { setState(ticked ? CheckState::Ticked : CheckState::Empty); }

signals:
    void released();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CheckState m_state = CheckState::Empty;
};

} // namespace monitor
