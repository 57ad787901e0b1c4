// The menu page "Меню": a button for every page, two of them behind a password, the button that
// switches the wireless network on, and the computer's network addresses.
#pragma once

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"

#include <array>

class QPlainTextEdit;

namespace qel {
class TQelPanel;
}

namespace monitor {

struct MenuButton;

class TfrmMainMenu final : public MonitorPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormPages, FormComputer>;

    TfrmMainMenu(Form form, const QString& caption, QWidget* parent);

    // In the order of menuButtons().
    const std::array<qel::TQelPanel*, 12>& buttons() const { return m_buttons; }
    qel::TQelPanel* button(const QString& text) const;
    qel::TQelPanel* pFile = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    void buttonMouseUp(const MenuButton& entry);
    // Appends one line per address of the computer's wired, dial-up and wireless adapters.
    static void ListAdapterAddresses(QStringList& lines);

protected:
    void refreshPage() override {}
    void showEvent(QShowEvent* event) override;

private:
    bool passwordGiven(const MenuButton& entry);

    std::array<qel::TQelPanel*, 12> m_buttons{};
    Form m_form;
};

} // namespace monitor
