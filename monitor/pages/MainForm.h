// The main form as its pages see it: the window implements it, a page test fakes it.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace qel {
class TQelManager;
}

namespace monitor::records {
enum class OpState : std::int32_t;
}

namespace monitor {

struct PagePasswords;

class MainForm {
public:
    static constexpr std::uint32_t kColor = 0x303030; // TColor of the form and its pages

    virtual ~MainForm() = default;
    // The data model the pages show; null only while the form is torn down.
    virtual qel::TQelManager* qelManager() const = 0;
    // The operator settings file, where pages keep the operator's choices.
    virtual std::string settingsFile() const = 0;
    // The stored forms of the page passwords, from the program's INI file.
    virtual const PagePasswords& pagePasswords() const = 0;

    // What the frame around the pages uses: the bars, the menu and the events page. A page test
    // that looks at none of it keeps these neutral answers.
    // Shows the centre page of this caption and hides the others.
    virtual void ShowPage(const QString& /*caption*/) {}
    // The number of logged events: the events page writes it, the top bar shows it.
    virtual int eventCount() const { return 0; }
    virtual void SetEventCount(int /*count*/) {}
    // Whether the socket of the data link is connected now.
    virtual bool linkConnected() const { return false; }
    // The recording engine's state; empty while there is no engine.
    virtual std::optional<records::OpState> recordingState() const { return std::nullopt; }
    // Start the computer's shutdown or restart; a refusal is told to the operator, then false.
    virtual bool PowerOff() { return false; }
    virtual bool Reboot() { return false; }
    // Starts the script that switches the wireless network on; nothing is reported.
    virtual void StartWlan() {}
};

} // namespace monitor
