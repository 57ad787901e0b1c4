// The main form as its pages see it: the window implements it, a page test fakes it.
#pragma once

#include <cstdint>
#include <string>

namespace qel {
class TQelManager;
}

namespace monitor::records {
class TFileStorage;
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
    // The recording engine, once the file page has made it; null before.
    virtual const records::TFileStorage* storage() const { return nullptr; }
};

} // namespace monitor
