/*
 * Keeps the typed text and matches it as a whole against the stored form after every character.
 */
#include "monitor/core/dialogs/PasswordPad.h"

#include "monitor/core/settings/PagePasswords.h"
#include "qel/model/ModelText.h"

namespace monitor {

void PasswordPad::SetPassword(std::string_view stored)
{
    if (!qel::trimBlanks(stored).empty())
        m_password = std::string(stored);
}

void PasswordPad::type(std::string_view character)
{
    m_typed += character;
    // Counts calls, not bytes, so a multi-byte character adds one.
    ++m_shown;
    m_okEnabled = pagePasswordMatches(m_password, m_typed);
    m_clearEnabled = true;
}

bool PasswordPad::clear()
{
    m_typed.clear();
    m_shown = 0;
    m_okEnabled = false;
    m_clearEnabled = false;
    // Typing doesn't reset this count.
    return ++m_clearCount > kClearsBeforeClosing;
}

} // namespace monitor
