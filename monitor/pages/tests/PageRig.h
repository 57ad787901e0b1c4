// What the page tests share: the main form as a page sees it, and a page made from the page table
// as the main form makes it.
#pragma once

#include "monitor/core/PagePasswords.h"
#include "monitor/pages/MainForm.h"
#include "monitor/pages/PageTable.h"
#include "qel/model/Qelmanager.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <string>

namespace monitor::test {

// A data model, an operator settings file (none by default) and the recording engine once a test
// hands one in.
class PageForm final : public MainForm {
public:
    explicit PageForm(std::string settings = {}) : m_settings(std::move(settings)) {}
    qel::TQelManager* qelManager() const override { return m_model.get(); }
    std::string settingsFile() const override { return m_settings; }
    const PagePasswords& pagePasswords() const override { return m_passwords; }
    const records::TFileStorage* storage() const override { return m_storage; }

    const records::TFileStorage* m_storage = nullptr;

private:
    std::unique_ptr<qel::TQelManager> m_model = std::make_unique<qel::TQelManager>();
    std::string m_settings;
    PagePasswords m_passwords;
};

// The page of the table's row with this caption, made on parent; the caller owns it.
template <class Page>
Page* pageFromTable(MainForm& form, const char* caption, QWidget* parent)
{
    const auto table = pageTable();
    const auto spec = std::find_if(table.begin(), table.end(),
                                   [caption](const PageSpec& p) { return p.caption == std::string(caption); });
    return dynamic_cast<Page*>(spec->make(form, QString::fromUtf8(spec->caption), parent));
}

} // namespace monitor::test
