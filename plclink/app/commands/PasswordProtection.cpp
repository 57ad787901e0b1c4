#include "plclink/app/commands/PasswordProtection.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace plclink {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

void initSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::optional<Key> readKey(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    Key key{};
    const ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(key.size()))
        return std::nullopt;
    return key;
}

// O_EXCL: of two programs creating the key at once, one wins and the other reads the winner's key.
std::optional<Key> createKey(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return readKey(path);
    Key key{};
    crypto_secretbox_keygen(key.data());
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    if (!written) {
        std::filesystem::remove(path, ignored);
        return std::nullopt;
    }
    return key;
}

} // namespace

std::filesystem::path PasswordKeyPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    if (config && *config)
        folder = config;
    else if (const char* home = std::getenv("HOME"))
        folder = std::filesystem::path(home) / ".config";
    else
        folder = ".config";
    return folder / "plclink" / "password.key";
}

std::optional<std::string> ProtectPassword(const std::string& password)
{
    initSodium();
    const std::filesystem::path path = PasswordKeyPath();
    std::optional<Key> key = readKey(path);
    if (!key)
        key = createKey(path);
    if (!key)
        return std::nullopt;
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(password.data()),
                          password.size(), nonce, key->data());
    std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    sodium_memzero(key->data(), key->size());
    return text;
}

std::optional<std::string> UnprotectPassword(const std::string& protectedText)
{
    initSodium();
    if (protectedText.empty())
        return std::nullopt;
    std::vector<unsigned char> sealed(protectedText.size());
    std::size_t length = 0;
    if (sodium_base642bin(sealed.data(), sealed.size(), protectedText.data(), protectedText.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    std::optional<Key> key = readKey(PasswordKeyPath());
    if (!key)
        return std::nullopt;
    const unsigned char* nonce = sealed.data();
    std::string password(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(password.data()),
                                                   nonce + crypto_secretbox_NONCEBYTES,
                                                   length - crypto_secretbox_NONCEBYTES, nonce, key->data()) == 0;
    sodium_memzero(key->data(), key->size());
    if (!opened)
        return std::nullopt;
    return password;
}

} // namespace plclink
