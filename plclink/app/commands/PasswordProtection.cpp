/*
 * Seals a password with libsodium's secret box under a key from the user's key file, and opens it
 * again. Both ways get the key through userKey, which starts the library, reads the file and,
 * except when opening, makes a missing key. A sealed value is the nonce, the box and a hash
 * without a key; opening tests Base64, length, hash and key in that order, so each failure gets
 * its own reason. The key is read anew for each call, and its copies are overwritten after use.
 */
#include "plclink/app/commands/PasswordProtection.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace plclink {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// The sealed bytes end in a check of the bytes before it, which needs no key: a value that fails it
// is damaged, one that passes it and does not open was sealed with another key.
constexpr std::size_t kCheckBytes = crypto_generichash_BYTES_MIN;
constexpr std::size_t kBoxOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

void initSodium()
{
    // A repeated call is harmless: sodium_init returns 1 when it has run before, and only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

// The key, or why there is none; `missing` when nothing is there under the key's name, so it may be made.
struct KeyFile {
    std::optional<Key> key;
    std::string fault;
    bool missing = false;

    // The destructor also rules out implicit moves, so a KeyFile is copied where it is not built
    // in place, and each copy wipes its own key.
    ~KeyFile()
    {
        if (key)
            sodium_memzero(key->data(), key->size());
    }
};

KeyFile keyFault(const std::filesystem::path& path, const std::string& reason)
{
    KeyFile file;
    file.fault = "the key file " + path.string() + " " + reason;
    return file;
}

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "a socket";
}

// Opened without waiting, as a FIFO's open would for a writer, and taken only as a regular file of
// the key's size: a device gives endless bytes, and a file of another size is no key of ours.
KeyFile readKey(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the lstat below can overwrite errno.
        const int error = errno;
        // open gives ENOENT for an absent file and for a link whose target is absent; lstat does
        // not follow the link and so tells them apart.
        struct stat link {};
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0)
            return keyFault(path, "is a symbolic link to nothing");
        if (error == ENOENT) {
            KeyFile none;
            none.missing = true;
            return none;
        }
        return keyFault(path, std::string("cannot be read: ") + std::strerror(error));
    }
    KeyFile file;
    struct stat info {};
    Key key{};
    ssize_t got = 0;
    if (::fstat(fd, &info) != 0)
        file = keyFault(path, std::string("cannot be read: ") + std::strerror(errno));
    else if (!S_ISREG(info.st_mode))
        file = keyFault(path, std::string("is ") + kindOf(info.st_mode) + ", not a regular file");
    else if (info.st_size != static_cast<off_t>(key.size()))
        file = keyFault(path,
                        "holds " + std::to_string(info.st_size) + " bytes, not a key's " + std::to_string(key.size()));
    else if ((got = ::read(fd, key.data(), key.size())) != static_cast<ssize_t>(key.size()))
        file = keyFault(path, std::string("cannot be read: ") + (got < 0 ? std::strerror(errno) : "it ended early"));
    else
        file.key = key;
    ::close(fd);
    // Reached on the failing paths too, so a partly read key does not stay on the stack.
    sodium_memzero(key.data(), key.size());
    return file;
}

// O_EXCL: of two programs creating the key at once, one wins and the other reads the winner's key;
// a dangling link in the key's place is refused, not followed. Flushed before it seals anything.
KeyFile createKey(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST ? readKey(path) : keyFault(path, std::string("cannot be made: ") + std::strerror(errno));
    Key key{};
    crypto_secretbox_keygen(key.data());
    const ssize_t written = ::write(fd, key.data(), key.size());
    // A short write sets no errno, so it is reported as a full disk.
    const int error = written < 0 ? errno : ENOSPC;
    const bool kept = written == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    // Taken before close, which may change errno; it is used only when the write was complete and
    // the flush failed.
    const int syncError = errno;
    ::close(fd);
    KeyFile file;
    if (kept) {
        file.key = key;
    } else {
        // A partial file left here would be refused by readKey for its size from then on, so it
        // goes and the next call can try again.
        std::filesystem::remove(path, ignored);
        file = keyFault(path, std::string("cannot be made: ") +
                                  std::strerror(written == static_cast<ssize_t>(key.size()) ? syncError : error));
    }
    sodium_memzero(key.data(), key.size());
    return file;
}

KeyFile userKey(bool makeWhenMissing)
{
    initSodium();
    const std::filesystem::path path = PasswordKeyPath();
    KeyFile file = readKey(path);
    if (file.missing && makeWhenMissing)
        return createKey(path);
    return file;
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

std::optional<std::string> PasswordKeyFault()
{
    const KeyFile file = userKey(true);
    if (file.key)
        return std::nullopt;
    return file.fault;
}

std::optional<std::string> ProtectPassword(const std::string& password)
{
    const KeyFile file = userKey(true);
    if (!file.key)
        return std::nullopt;
    // Example: 8 password bytes give 24 + 16 + 8 = 48 boxed bytes, with the 16-byte check 64, and
    // so 88 Base64 characters.
    const std::size_t boxed = kBoxOverhead + password.size();
    std::vector<unsigned char> sealed(boxed + kCheckBytes);
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(password.data()),
                          password.size(), nonce, file.key->data());
    // Hashes the nonce and the box, not the password, so the check can be tested before any key is
    // read.
    crypto_generichash(sealed.data() + boxed, kCheckBytes, sealed.data(), boxed, nullptr, 0);
    std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a closing NUL, which must not end up in the settings line.
    text.resize(text.find('\0'));
    return text;
}

UnsealedPassword UnprotectPassword(const std::string& protectedText)
{
    initSodium();
    if (protectedText.empty())
        return {.whyNot = "is empty"};
    // Base64 decodes to fewer bytes than it has characters, so the text's own size is room enough.
    std::vector<unsigned char> sealed(protectedText.size());
    std::size_t length = 0;
    if (sodium_base642bin(sealed.data(), sealed.size(), protectedText.data(), protectedText.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return {.whyNot = "is damaged (not Base64)"};
    // The shortest valid value is 56 bytes, an empty password; below that the subtractions further
    // down would wrap around.
    if (length < kBoxOverhead + kCheckBytes)
        return {.whyNot = "is damaged (cut short)"};
    const std::size_t boxed = length - kCheckBytes;
    std::array<unsigned char, kCheckBytes> check{};
    crypto_generichash(check.data(), check.size(), sealed.data(), boxed, nullptr, 0);
    if (sodium_memcmp(check.data(), sealed.data() + boxed, check.size()) != 0)
        return {.whyNot = "is damaged (its check fails)"};

    const std::string sealedElsewhere = "was sealed with another key than " + PasswordKeyPath().string();
    // No key is made here, as a new one could not open a value sealed earlier.
    const KeyFile file = userKey(false);
    if (file.missing)
        return {.whyNot = sealedElsewhere};
    if (!file.key)
        return {.whyNot = "cannot be opened: " + file.fault};
    const unsigned char* nonce = sealed.data();
    std::string password(boxed - kBoxOverhead, '\0');
    // The hash has already matched, so a failure here is put down to the key and not to damage.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(password.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, boxed - crypto_secretbox_NONCEBYTES, nonce,
                                   file.key->data()) != 0)
        return {.whyNot = sealedElsewhere};
    return {.password = password};
}

} // namespace plclink
