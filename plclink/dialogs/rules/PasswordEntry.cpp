#include "plclink/dialogs/rules/PasswordEntry.h"

#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <algorithm>

namespace plclink {
namespace {

// The box's text is UTF-8, and a password read from DOWNLOAD.CFG may hold characters beyond ASCII:
// overtype and Backspace take such a character whole.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t characterBytes(const std::string& text, std::size_t at)
{
    std::size_t end = at + 1;
    while (end < text.size() && continuationByte(text[end]))
        ++end;
    return end - at;
}

std::size_t characterCount(const std::string& text)
{
    return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return !continuationByte(c); }));
}

} // namespace

std::size_t PasswordMaxLength(ProtocolVariant protocolVariant) { return protocolVariant == pvVorplex ? 4 : 16; }

bool AcceptsPasswordKey(ProtocolVariant protocolVariant, char key)
{
    const auto code = static_cast<unsigned char>(key);
    if (code < 32)
        return true;
    if (protocolVariant == pvVorplex)
        return key >= '0' && key <= '9';
    return code < 127;
}

void TypePasswordKey(PasswordText& box, char key, ProtocolVariant protocolVariant)
{
    if (!AcceptsPasswordKey(protocolVariant, key))
        return;
    box.cursor = std::min(box.cursor, box.text.size());
    const bool atEnd = box.cursor == box.text.size();
    if (key == kBackspaceKey) {
        if (!atEnd) {
            box.text.erase(box.cursor, characterBytes(box.text, box.cursor));
        } else if (box.cursor > 0) {
            do
                --box.cursor;
            while (box.cursor > 0 && continuationByte(box.text[box.cursor]));
            box.text.erase(box.cursor);
        }
        return;
    }
    if (static_cast<unsigned char>(key) < 32)
        return;
    if (!atEnd) {
        box.text.replace(box.cursor, characterBytes(box.text, box.cursor), 1, key);
        ++box.cursor;
        return;
    }
    if (characterCount(box.text) >= PasswordMaxLength(protocolVariant))
        return;
    box.text.push_back(key);
    ++box.cursor;
}

void TypePasswordText(PasswordText& box, const std::string& text, ProtocolVariant protocolVariant)
{
    // Every byte of a UTF-8 sequence beyond ASCII is 80h or above, so a byte test drops the whole character.
    for (const char c : text)
        if (const auto code = static_cast<unsigned char>(c); code >= 32 && code < 127)
            TypePasswordKey(box, c, protocolVariant);
}

void ConfirmPassword(const std::string& text, bool store)
{
    gPassword = text;
    gStorePassword = store;
    // The user's choice replaces a password sealed with another key.
    gPasswordSealedElsewhere.reset();
}

} // namespace plclink
