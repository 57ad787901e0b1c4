// The status bar's text panel: one line that never widens the bar. A text too long for the panel is
// shortened in the middle with "…" and shown whole as the panel's tool tip, so the counter and the
// progress bar beside it stay inside the window.
#pragma once
#include <QWidget>

class StatusTextPanel final : public QWidget {
public:
    explicit StatusTextPanel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // What the panel shows of the text at its width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect textRoom() const;
    void updateToolTip();

    QString m_text;
};
