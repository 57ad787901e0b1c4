// The controller password as DOWNLOAD.CFG stores it: sealed with a key that only this user account
// on this computer holds, written as Base64.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace plclink {

// The user's key file: plclink/password.key in $XDG_CONFIG_HOME, else in ~/.config. Created with
// mode 0600 on the first protect.
std::filesystem::path PasswordKeyPath();

// Why no key can be had, naming the key file: it is no regular file of a key's size (a FIFO, a
// folder, a device, a dangling link, a file of another size), cannot be read, or is missing and
// cannot be made. nullopt when the key can be had; a missing one is made then.
std::optional<std::string> PasswordKeyFault();

// The password exactly as given (blanks kept), sealed and in Base64 (with padding, no line breaks);
// the sealed bytes carry a check of their own, so a damaged value is told from one of another key.
// nullopt when no key can be had (PasswordKeyFault says why).
std::optional<std::string> ProtectPassword(const std::string& password);

// What a sealed value opened to: the password, or why it gave none, as a sentence's end after "the
// password in FILE " ("is damaged: ...", "was sealed with another key than KEY", "cannot be opened:
// ..."). Never the value itself.
struct UnsealedPassword {
    std::optional<std::string> password = std::nullopt;
    std::string whyNot = {};
};
UnsealedPassword UnprotectPassword(const std::string& protectedText);

} // namespace plclink
