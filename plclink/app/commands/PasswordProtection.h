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

// The password exactly as given (blanks kept), sealed and in Base64 (with padding, no line breaks).
// nullopt when no key can be had (the key file cannot be created or read).
std::optional<std::string> ProtectPassword(const std::string& password);
// nullopt for a value sealed with another key, damaged, or without a key file; never the value itself.
std::optional<std::string> UnprotectPassword(const std::string& protectedText);

} // namespace plclink
