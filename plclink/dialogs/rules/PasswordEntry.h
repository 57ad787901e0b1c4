// The password box's rules: which keys it takes in each protocol variant, its overtype, and what OK
// stores.
#pragma once
#include "plclink/link/base/LinkState.h"

#include <cstddef>
#include <string>

namespace plclink {

// The longest password that can be typed: 4 digits in variant 1, 16 characters in variants 2 and 3.
std::size_t PasswordMaxLength(ProtocolVariant protocolVariant);
// Variant 1 takes only digits and control keys (codes below 32); the others every ASCII key. A
// character beyond ASCII is refused everywhere: the controller gets the password's bytes as they are.
bool AcceptsPasswordKey(ProtocolVariant protocolVariant, char key);

// The text of the box and its cursor.
struct PasswordText {
    std::string text;
    std::size_t cursor = 0;
};

inline constexpr char kBackspaceKey = 8;

// One key typed into the box. Inside the text the character right of the cursor is replaced (a
// Backspace removes it); at the end the key appends, up to the length limit, and a Backspace removes
// the character before the cursor. Other control keys change nothing.
void TypePasswordKey(PasswordText& box, char key, ProtocolVariant protocolVariant);
// Text that arrives whole (pasted, or composed by an input method), in UTF-8: each printable
// character as a typed key; control characters and characters beyond ASCII are dropped.
void TypePasswordText(PasswordText& box, const std::string& text, ProtocolVariant protocolVariant);

// OK: the box's text becomes gPassword and the check box gStorePassword.
void ConfirmPassword(const std::string& text, bool store);

} // namespace plclink
