// The page "Дата и время": sets the computer's clock from five two-digit fields (hours, minutes,
// day, month, year) typed on a digit keypad; a refusal of the system is told to the operator.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/settings/DateTimeEntry.h"

#include <array>

namespace qel {
class TQelPanel;
}

namespace monitor::records {
class LocalClock;
}

namespace monitor {

class TfrmDateTime final : public MonitorPage {
    Q_OBJECT
public:
    TfrmDateTime(FormClock& form, const QString& caption, QWidget* parent);

    // pH, pM, pD, pMon, pY
    std::array<qel::TQelPanel*, DateTimeEntry::kFieldCount> fields{};
    std::array<qel::TQelPanel*, 10> digits{}; // p0 .. p9
    qel::TQelPanel* pSave = nullptr;

    // The local time the page starts from when shown; the computer's unless a test sets another.
    void setLocalClock(const records::LocalClock& clock) { m_localClock = &clock; }
    const DateTimeEntry& entry() const { return m_entry; }

    void fieldMouseUp(int field);
    void digitMouseUp(qel::TQelPanel* button);
    void pSaveMouseUp();

protected:
    void refreshPage() override {}
    void showEvent(QShowEvent* event) override;

private:
    void highlight();
    void showTexts();

    DateTimeEntry m_entry;
    const records::LocalClock* m_localClock;
    FormClock& m_form;
};

} // namespace monitor
