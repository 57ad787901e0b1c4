// The check box picture of the settings pages, drawn by the program: a white box, ticked or
// empty, or a grey one with a dash while what it shows is not known. It only shows what the page sets; a touch lifted over it is the page's to act on.
#pragma once

#include <QLabel>

namespace monitor {

class CheckPicture final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSize = 40;

    explicit CheckPicture(QWidget* parent);

    bool ticked() const { return m_ticked; }
    bool known() const { return m_known; }
    void setTicked(bool ticked);
    void setUnknown();

signals:
    void released();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_ticked = false;
    bool m_known = true;
};

} // namespace monitor
