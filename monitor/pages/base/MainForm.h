// The main form as its pages see it, one interface per concern: the window implements them all, a
// page test fakes them, and a caller that needs one concern takes only that one.
#pragma once

#include "monitor/core/settings/MonitorSettings.h"

#include <QString>

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace qel {
class TQelManager;
class TQelParam;
} // namespace qel

namespace monitor::records {
class FreeSpace;
class TFileStorage;
} // namespace monitor::records

namespace platform {
class ClockControl;
}

namespace monitor {

struct PagePasswords;

// The data model and the files the pages show and keep.
class FormData {
public:
    virtual ~FormData() = default;
    // The data model the pages show; null only while the form is torn down.
    virtual qel::TQelManager* qelManager() const = 0;
    // The parameters with EXTRA bit epRecorded, in the model's order.
    virtual std::span<qel::TQelParam* const> recordedObjects() const = 0;
    // The program's INI file and the operator settings file, where pages keep the operator's
    // choices.
    virtual const MonitorFiles& monitorFiles() const = 0;
    // The stored forms of the page passwords, from the program's INI file.
    virtual const PagePasswords& pagePasswords() const = 0;
};

// The recording engine and the disks it records on.
class FormRecording {
public:
    virtual ~FormRecording() = default;
    // The recording engine, once the file page has made it (null before and after); the file
    // page owns it, the others only read it.
    virtual void SetStorage(records::TFileStorage* storage) = 0;
    virtual const records::TFileStorage* storage() const = 0;
    // The free space of the disks, as the recording engine measures it.
    virtual const records::FreeSpace& freeSpace() const = 0;

    // The mount points of the removable volumes that can take files now.
    virtual std::vector<std::string> removableVolumes() const = 0;
};

// The questions the pages ask over the page area.
class FormDialogs {
public:
    virtual ~FormDialogs() = default;
    // The engineering password asked for over the page area; true when it was given.
    virtual bool askEngineeringPassword() = 0;
    // The operator's choice among items, preselected first; empty when the choice was left.
    virtual std::optional<std::size_t> chooseFromList(const std::string& title, const std::vector<std::string>& items,
                                                      std::size_t preselected) = 0;
};

// What the frame around the pages uses: the bars, the menu and the events page.
class FormPages {
public:
    virtual ~FormPages() = default;
    // Shows the centre page of this caption and hides the others.
    virtual void ShowPage(const QString& caption) = 0;
    // The number of logged events: the events page writes it, the top bar shows it.
    virtual int eventCount() const = 0;
    virtual void SetEventCount(int count) = 0;
};

// The data link and the controller behind it.
class FormLink {
public:
    virtual ~FormLink() = default;
    // Whether the socket of the data link is connected now.
    virtual bool linkConnected() const = 0;
    // Runs the data link until the queued controller command has left for the data server; when
    // it could not within a few seconds, the command is withdrawn and the result is false.
    virtual bool SendCommandNow() = 0;

    // Whether the about page has checked the controller's version in this run; it checks once.
    virtual bool versionChecked() const = 0;
    virtual void SetVersionChecked() = 0;
};

// The computer and the program's end.
class FormComputer {
public:
    virtual ~FormComputer() = default;
    // Start the computer's shutdown or restart; a refusal is told to the operator, then false.
    virtual bool PowerOff() = 0;
    virtual bool Reboot() = 0;
    // Starts the script that switches the wireless network on; nothing is reported.
    virtual void StartWlan() = 0;
    // Starts the end script beside the program and ends the program, whether the script started
    // or not.
    virtual void EndProgram() = 0;
};

// The computer's clock, which the date and time page sets.
class FormClock {
public:
    virtual ~FormClock() = default;
    virtual platform::ClockControl& clockControl() = 0;
};

// The concerns of the main form that one page uses, taken from whatever form has them all.
template <class... Concern>
class FormConcerns {
public:
    // Not explicit: the page table hands every page the whole form.
    template <class Form>
    requires(std::derived_from<Form, Concern>&&...) FormConcerns(Form& form)
        : m_concerns(static_cast<Concern&>(form)...)
    {
    }

    template <class One>
    One& get() const
    {
        return std::get<One&>(m_concerns);
    }

private:
    std::tuple<Concern&...> m_concerns;
};

// The whole main form, as the page table hands it to the pages.
class MainForm : public FormData,
                 public FormRecording,
                 public FormDialogs,
                 public FormPages,
                 public FormLink,
                 public FormComputer,
                 public FormClock {
public:
    static constexpr std::uint32_t kColor = 0x303030; // TColor of the form and its pages
};

} // namespace monitor
