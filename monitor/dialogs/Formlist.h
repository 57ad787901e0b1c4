// The list dialog: the operator picks one text of a list in large rows, scrolled by two arrow
// buttons that repeat while held. Result 1 (OK, or a tap on a row; also when nothing was
// chosen) or 2 ("X").
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <string>
#include <vector>

class QPainter;

namespace qel {
class TQelPanel;
}

namespace monitor {

class ListGrid;

class TfrmList final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 557;
    static constexpr int kHeight = 540;
    static constexpr int kButtonHeight = 64;

    explicit TfrmList(QWidget* owner);

    // items stay the caller's and must outlive the dialog; an index outside them preselects
    // nothing.
    void InitList(const QString& title, const std::vector<std::string>& items, int index);
    int ShowModal() { return exec(); }

    int m_ItemIndex = -1;
    QString m_ItemText;
    int m_ScrollKey = 0; // Qt::Key_Up or Qt::Key_Down while an arrow is held

    qel::TQelPanel* pCaption = nullptr;
    qel::TQelPanel* btnClose = nullptr;
    ListGrid* gList = nullptr;
    qel::TQelPanel* panUp = nullptr;
    qel::TQelPanel* panOK = nullptr;
    qel::TQelPanel* panDown = nullptr;
    QTimer tmrScroll;

    void panOKClick();
    void startScroll(int key);
    void tmrScrollTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void gListDrawCell(QPainter& canvas, int row, const QRect& cell);
    void sendScrollKey();

    const std::vector<std::string>* m_pItems = nullptr;
};

} // namespace monitor
