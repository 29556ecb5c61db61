#include "platform/core/ProtectedData.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/BaseFolder.h"
#include "platform/core/SafeOpen.h"

namespace vantrel::protect {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key from memory however the function that holds it ends.
class KeyHolder {
 public:
  KeyHolder() = default;
  ~KeyHolder() { sodium_memzero(m_key.data(), m_key.size()); }
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  Key& Get() { return m_key; }

 private:
  Key m_key{};
};

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;  // thread-safe, runs once
  return ready;
}

// Set when a key file that others could read was narrowed to its owner.
std::atomic<bool> g_keyTightened{false};

// A key file must be the user's own regular file that nobody else can read:
// one readable by others is narrowed to the owner (and reported), one owned by
// someone else is not used at all.
bool KeyFileIsPrivate(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) return false;
  if ((info.st_mode & 077) == 0) return true;
  if (fchmod(fd, 0600) != 0) return false;
  g_keyTightened = true;
  return true;
}

bool ReadKey(const std::string& path, Key& key) {
  // A FIFO at the key's path is refused at once, never waited on.
  const int fd = files::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  if (!KeyFileIsPrivate(fd)) {
    close(fd);
    return false;
  }
  // One byte more than a key, so a longer (damaged) file is noticed.
  unsigned char buffer[crypto_secretbox_KEYBYTES + 1];
  std::size_t got = 0;
  while (got < sizeof buffer) {
    const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  const bool whole = got == key.size();
  if (whole) std::copy(buffer, buffer + key.size(), key.begin());
  sodium_memzero(buffer, sizeof buffer);
  return whole;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a new key file. The key is written to a private temporary (O_EXCL,
// 0600 from the first instant) and then linked to its name: link() fails when
// another process made the key first, and then that key is the one to use, so
// two copies starting at once never end up with different keys.
bool CreateKey(const std::string& path, Key& key) {
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  if (!paths::EnsureFolder(folder, 0700)) return false;
  std::random_device random;
  const std::string tempPath = path + ".new" + std::to_string(random());
  const int fd = files::OpenRegularFile(tempPath, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  randombytes_buf(key.data(), key.size());
  const bool written = WriteAll(fd, key.data(), key.size()) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  const bool linked = written && closed && link(tempPath.c_str(), path.c_str()) == 0;
  const int linkError = errno;
  unlink(tempPath.c_str());
  if (linked) return true;
  if (written && closed && linkError == EEXIST) return ReadKey(path, key);
  return false;
}

bool LoadKey(Key& key, bool create) {
  if (!SodiumReady()) return false;
  const std::string path = KeyFilePath();
  if (ReadKey(path, key)) return true;
  // A key file that exists but cannot be read is never replaced: the values
  // protected with it would be lost for good.
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) return false;
  return create && CreateKey(path, key);
}

}  // namespace

std::string KeyFilePath() { return paths::UserConfigFolder() + "protect.key"; }

bool TakeKeyTightenedNotice() { return g_keyTightened.exchange(false); }

bool IsProtected(std::string_view stored) { return stored.starts_with(kProtectedPrefix); }

bool ProtectText(std::string_view plain, std::string& stored) {
  KeyHolder key;
  if (!LoadKey(key.Get(), true)) return false;
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, key.Get().data());
  std::string encoded(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.size() - 1);  // the terminating NUL
  stored.assign(kProtectedPrefix);
  stored.append(encoded);
  return true;
}

bool UnprotectText(std::string_view stored, std::string& plain) {
  plain.clear();
  if (!IsProtected(stored)) {
    plain.assign(stored);
    return true;
  }
  const std::string_view encoded = stored.substr(kProtectedPrefix.size());
  std::vector<unsigned char> box(encoded.size() / 4 * 3 + 3);
  std::size_t boxSize = 0;
  const char* end = nullptr;
  if (sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &boxSize, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != encoded.data() + encoded.size()) {
    return false;
  }
  if (boxSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;
  // Reading never creates a key: without one no stored value can be opened.
  KeyHolder key;
  if (!LoadKey(key.Get(), false)) return false;
  const unsigned char* nonce = box.data();
  const std::size_t cipherSize = boxSize - crypto_secretbox_NONCEBYTES;
  // One spare byte so an empty password still has a buffer to open into.
  std::vector<unsigned char> opened(cipherSize - crypto_secretbox_MACBYTES + 1);
  if (crypto_secretbox_open_easy(opened.data(), nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                 key.Get().data()) != 0) {
    return false;
  }
  plain.assign(reinterpret_cast<const char*>(opened.data()), opened.size() - 1);
  sodium_memzero(opened.data(), opened.size());
  return true;
}

}  // namespace vantrel::protect
