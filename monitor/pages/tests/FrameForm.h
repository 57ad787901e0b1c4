// The main form as the bars, the menu and the events page see it: a data model on a driven
// clock, and a record of what the pages asked of the form.
#pragma once

#include "monitor/core/PagePasswords.h"
#include "monitor/pages/MainForm.h"
#include "monitor/testing/DrivenModel.h"
#include "platform/ini/IniFile.h"

#include <QStringList>

#include <optional>

namespace monitor::test {

class FrameForm final : public MainForm {
public:
    explicit FrameForm(const std::string& modelText = "[A]\r\nB=1\r\n") : driven(modelText) {}

    qel::TQelManager* qelManager() const override { return &driven.model; }
    std::string settingsFile() const override { return {}; }
    const PagePasswords& pagePasswords() const override { return passwords; }
    void ShowPage(const QString& caption) override { shown << caption; }
    int eventCount() const override { return events; }
    void SetEventCount(int count) override { events = count; }
    bool linkConnected() const override { return connected; }
    std::optional<records::OpState> recordingState() const override
    {
        return state ? std::optional(static_cast<records::OpState>(*state)) : std::nullopt;
    }
    bool PowerOff() override
    {
        ++powerOffs;
        return true;
    }
    void StartWlan() override { ++wlanStarts; }

    mutable DrivenModel driven;
    PagePasswords passwords = readPagePasswords(platform::IniFile("/nonexistent/JomMonitor.ini"));
    QStringList shown;
    int events = 0;
    bool connected = false;
    std::optional<std::int32_t> state;
    int powerOffs = 0;
    int wlanStarts = 0;
};

} // namespace monitor::test
