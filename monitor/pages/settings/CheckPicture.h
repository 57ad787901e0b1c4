// The check box picture of the settings pages, drawn by the program: a white box, ticked or
// empty. It only shows what the page sets; a touch lifted over it is the page's to act on.
#pragma once

#include <QLabel>

namespace monitor {

class CheckPicture final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSize = 40;

    explicit CheckPicture(QWidget* parent);

    bool ticked() const { return m_ticked; }
    void setTicked(bool ticked);

signals:
    void released();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_ticked = false;
};

} // namespace monitor
