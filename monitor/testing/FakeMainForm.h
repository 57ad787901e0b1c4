// The main form as a page test needs it: a data model read from a file, the files and page
// passwords the test names, removable volumes, free space, the link and event count and the
// operator's answers to the dialogs as the test sets them, a record of what the bars and the menu
// asked of the form; and a page made from the page table as the main form makes it.
#pragma once

#include "monitor/core/settings/PagePasswords.h"
#include "monitor/pages/PageTable.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/testing/RecordsFixture.h"
#include "platform/system/ClockControl.h"
#include "platform/tick/Tick.h"
#include "qel/model/Qelmanager.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace monitor::test {

class FakeMainForm final : public MainForm {
public:
    // modelClock: what the model's receive time-outs count on.
    explicit FakeMainForm(const platform::Clock& modelClock = platform::systemClock())
        : m_model(std::make_unique<qel::TQelManager>(modelClock))
    {
    }

    // Loads the model and takes its recorded parameters as the main form lists them.
    void load(const std::string& modelIni)
    {
        m_model->SetIniFile(modelIni);
        recorded.clear();
        for (const auto& [id, param] : m_model->Objects())
            if (param->Extra & qel::epRecorded)
                recorded.push_back(param.get());
    }

    qel::TQelManager* qelManager() const override { return m_model.get(); }
    std::span<qel::TQelParam* const> recordedObjects() const override { return recorded; }
    const MonitorFiles& monitorFiles() const override { return files; }
    const PagePasswords& pagePasswords() const override { return passwords; }
    void SetStorage(records::TFileStorage* storage) override { m_storage = storage; }
    const records::TFileStorage* storage() const override { return m_storage; }
    const records::FreeSpace& freeSpace() const override { return space; }
    std::vector<std::string> removableVolumes() const override { return volumes; }
    bool askEngineeringPassword() override
    {
        ++passwordAsks;
        return passwordGiven;
    }
    std::optional<std::size_t> chooseFromList(const std::string& title, const std::vector<std::string>& items,
                                              std::size_t preselected) override
    {
        listTitle = title;
        listItems = items;
        listPreselected = preselected;
        return listChoice;
    }
    void ShowPage(const QString& caption) override { shown << caption; }
    int eventCount() const override { return events; }
    void SetEventCount(int count) override { events = count; }
    bool linkConnected() const override { return connected; }
    bool PowerOff() override
    {
        ++powerOffs;
        return true;
    }
    bool Reboot() override
    {
        ++reboots;
        return false;
    }
    void StartWlan() override { ++wlanStarts; }
    bool SendCommandNow() override
    {
        ++commandSends;
        return commandLeaves;
    }
    void EndProgram() override { ++programEnds; }
    bool versionChecked() const override { return checkedVersion; }
    void SetVersionChecked() override { checkedVersion = true; }
    platform::ClockControl& clockControl() override { return clock; }

    // Records the times it is asked to set and answers with failure (empty: set).
    struct FakeClock final : platform::ClockControl {
        platform::SystemResult setLocalTime(const platform::LocalMinute& time) override
        {
            set.push_back(time);
            return {failure};
        }
        std::vector<platform::LocalMinute> set;
        std::string failure;
    };

    std::vector<qel::TQelParam*> recorded;
    MonitorFiles files;
    PagePasswords passwords;
    std::vector<std::string> volumes;
    bool passwordGiven = false;
    int passwordAsks = 0;
    std::optional<std::size_t> listChoice;
    std::string listTitle;
    std::vector<std::string> listItems;
    std::size_t listPreselected = 0;
    QStringList shown;
    int events = 0;
    bool connected = false;
    int powerOffs = 0;
    int wlanStarts = 0;
    int reboots = 0;
    bool commandLeaves = true; // what SendCommandNow answers
    int commandSends = 0;
    int programEnds = 0;
    bool checkedVersion = false;
    FakeClock clock;
    records::test::FakeFreeSpace space;

private:
    std::unique_ptr<qel::TQelManager> m_model;
    records::TFileStorage* m_storage = nullptr;
};

// The page of the table's row with this caption, made on parent; the caller owns it.
template <class Page>
Page* pageFromTable(MainForm& form, const char* caption, QWidget* parent)
{
    const auto table = pageTable();
    const auto layout = std::find_if(table.begin(), table.end(),
                                     [caption](const PageEntry& p) { return p.caption == std::string(caption); });
    return dynamic_cast<Page*>(layout->make(form, QString::fromUtf8(layout->caption), parent));
}

} // namespace monitor::test
