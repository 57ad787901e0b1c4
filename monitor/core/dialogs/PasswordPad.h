// The password dialog apart from its widgets: the characters typed so far against the stored
// form of the expected password, and the "Сброс" key that starts over and, pressed a third
// time, gives up.
#pragma once

#include <string>
#include <string_view>

namespace monitor {

class PasswordPad {
public:
    static constexpr int kClearsBeforeClosing = 2;

    // expected: the stored form of the password (see PagePasswords.h).
    explicit PasswordPad(std::string expected) : m_password(std::move(expected)) {}

    // Another stored password; a blank one keeps the current.
    void SetPassword(std::string_view stored);

    // A character that reached the field; OK is usable exactly while the characters typed so far
    // are the password, so one too many makes it unusable again.
    void type(std::string_view character);
    bool okEnabled() const { return m_okEnabled; }
    bool clearEnabled() const { return m_clearEnabled; }
    // One '*' a character typed.
    std::size_t shown() const { return m_shown; }

    // "Сброс": true when the dialog closes.
    bool clear();

private:
    std::string m_password;
    std::string m_typed;
    std::size_t m_shown = 0;
    int m_clearCount = 0;
    bool m_okEnabled = false;
    bool m_clearEnabled = false;
};

} // namespace monitor
