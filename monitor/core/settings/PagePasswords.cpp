#include "monitor/core/settings/PagePasswords.h"

#include "platform/ini/IniFile.h"

#include <sodium.h>

#include <stdexcept>

namespace monitor {

namespace {

// The hash runs on every key the operator presses, so it has to be quick on the panel computer;
// a stored form with other costs is not taken, so an edited INI cannot make a key press run
// for minutes or exhaust the memory.
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 8u << 20;

void initSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

std::string hashPagePassword(std::string_view password)
{
    initSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory for the password hash");
    return out;
}

bool pagePasswordMatches(std::string_view stored, std::string_view typed)
{
    initSodium();
    const std::string s(stored); // the library wants it terminated
    if (s.size() >= crypto_pwhash_STRBYTES || crypto_pwhash_str_needs_rehash(s.c_str(), kOpsLimit, kMemLimit) != 0)
        return false;
    return crypto_pwhash_str_verify(s.c_str(), typed.data(), typed.size()) == 0;
}

std::string_view pagePasswordKey(PagePassword which)
{
    return which == PagePassword::System ? "SYSTEM" : "ENGINEERING";
}

std::string pagePasswordIniLine(PagePassword which, std::string_view password)
{
    return std::string(pagePasswordKey(which)) + "=" + hashPagePassword(password);
}

PagePasswords readPagePasswords(const platform::IniFile& programIni)
{
    const auto read = [&](PagePassword which, std::string_view defaultPassword) {
        const std::string stored = programIni.readString(kPasswordSection, pagePasswordKey(which), "");
        return stored.empty() ? hashPagePassword(defaultPassword) : stored;
    };
    return {read(PagePassword::System, kDefaultSystemPassword),
            read(PagePassword::Engineering, kDefaultEngineeringPassword)};
}

} // namespace monitor
