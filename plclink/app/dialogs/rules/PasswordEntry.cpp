/*
 * Applies single keys to a password text and its cursor under the protocol variant's limits, and
 * stores the confirmed result in the globals.
 */
#include "plclink/app/dialogs/rules/PasswordEntry.h"

#include "plclink/app/lifecycle/MainState.h"
#include "plclink/link/base/GlobalState.h"

#include <algorithm>

namespace plclink {

std::size_t PasswordMaxLength(int protocolVariant) { return protocolVariant == 1 ? 4 : 16; }

bool AcceptsPasswordKey(int protocolVariant, char key)
{
    const auto code = static_cast<unsigned char>(key);
    return protocolVariant != 1 || code < 32 || (key >= '0' && key <= '9');
}

void TypePasswordKey(PasswordText& box, char key, int protocolVariant)
{
    if (!AcceptsPasswordKey(protocolVariant, key))
        return;
    box.cursor = std::min(box.cursor, box.text.size());
    const bool atEnd = box.cursor == box.text.size();
    // At the end Backspace removes the character before the cursor; elsewhere it removes the one
    // at the cursor, which stays: "1234" at 1 becomes "134".
    if (key == kBackspaceKey) {
        if (!atEnd)
            box.text.erase(box.cursor, 1);
        else if (box.cursor > 0)
            box.text.erase(--box.cursor, 1);
        return;
    }
    if (static_cast<unsigned char>(key) < 32)
        return;
    // Inside the text a key overwrites, so the length limit need not be checked: 9 typed into
    // "1234" at 1 gives "1934", cursor 2.
    if (!atEnd) {
        box.text[box.cursor++] = key;
        return;
    }
    if (box.text.size() >= PasswordMaxLength(protocolVariant))
        return;
    box.text.push_back(key);
    ++box.cursor;
}

void ConfirmPassword(const std::string& text, bool store)
{
    gPassword = text;
    gStorePassword = store;
}

} // namespace plclink
