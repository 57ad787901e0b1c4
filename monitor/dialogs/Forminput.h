// The numeric input dialog: an on-screen keypad that edits a number at the caret, in one of
// three modes (a parameter's new value, a limit between two bounds, a plain whole number). It
// opens with the value in force, selected, so that the first digit replaces it. The entry is
// checked against its type's range first, then against the mode's bounds; an entry outside them
// shows the range under it. Result 1 (OK; m_Raw holds the value) or 8 ("X").
#pragma once

#include "monitor/core/dialogs/NumericInput.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>

class QLineEdit;

namespace qel {
class TQelManager;
class TQelObj;
class TQelPanel;
} // namespace qel

namespace monitor {

class TfrmInput final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 433;
    static constexpr int kHeight = 540;
    static constexpr int kKeyCount = 16;
    static constexpr int kCommaTag = 15;
    static constexpr int kSignTag = 16;

    // manager: the data model that pName shows and that OK queues writes to.
    TfrmInput(QWidget* owner, qel::TQelManager* manager);

    void SetObject(const qel::TQelObj* obj);
    void SetBounded(const qel::TQelObj* obj, const QString& caption, double low, double high, BoundMode mode,
                    bool send);
    // obj: the parameter the number is for, which the pad names; the range alone bounds it.
    void SetRange(const qel::TQelObj* obj, const QString& caption, double low, double high);
    // Bounded and free-range mode: the value in force, unscaled like the bounds.
    void SetCurrent(double value);
    int ShowModal() { return exec(); }

    std::uint32_t m_Raw = 0;
    bool SendOnOk = false;

    qel::TQelPanel* pCaption = nullptr;
    qel::TQelPanel* btnClose = nullptr;
    qel::TQelPanel* pName = nullptr;
    QLineEdit* edValue = nullptr;
    qel::TQelPanel* pRange = nullptr;              // under the entry: the range an entry outside it is refused for
    std::array<qel::TQelPanel*, kKeyCount> keys{}; // by Tag - 1
    qel::TQelPanel* panOK = nullptr;

    // A keypad button with its Tag; tags outside 1..16 do nothing.
    void KeyClick(int tag);
    void panOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void evaluate();
    void bindName(const qel::TQelObj* obj);

    qel::TQelManager* m_manager;
    InputSetup m_setup;
    std::optional<double> m_current;
};

} // namespace monitor
