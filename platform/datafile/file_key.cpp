#include "platform/datafile/file_key.h"

#include <sodium.h>

#include <list>
#include <mutex>

namespace vx::datafile {
namespace {

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

struct CachedKey {
  std::string password;
  std::string salt;
  uint8_t profile;
  FileKey key;
};

// A handful of files are open in a session; a small list, most recent first.
constexpr size_t kCacheSize = 32;

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::list<CachedKey>& Cache() {
  static std::list<CachedKey> cache;
  return cache;
}

}  // namespace

std::optional<FileKey> DeriveFileKey(const std::string& password, const std::string& salt,
                                     uint8_t profile) {
  if (!SodiumReady() || salt.size() != kSaltSize || profile != kKeyProfileArgon2id16M)
    return std::nullopt;
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->profile == profile && it->salt == salt && it->password == password) {
        cache.splice(cache.begin(), cache, it);
        return cache.front().key;
      }
    }
  }
  FileKey key{};
  if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(),
                    reinterpret_cast<const unsigned char*>(salt.data()), 2, 16u << 20,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  std::lock_guard<std::mutex> lock(CacheMutex());
  auto& cache = Cache();
  cache.push_front(CachedKey{password, salt, profile, key});
  if (cache.size() > kCacheSize) cache.pop_back();
  return key;
}

std::string RandomBytes(size_t n) {
  std::string out(n, '\0');
  SodiumReady();  // the generator also starts on its own when this failed
  randombytes_buf(out.data(), n);
  return out;
}

std::string Seal(const FileKey& key, const std::string& plain, const std::string& associated) {
  std::string nonce = RandomBytes(kNonceSize);
  std::string out = nonce;
  out.resize(kNonceSize + plain.size() + kTagSize);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      reinterpret_cast<unsigned char*>(out.data() + kNonceSize), &written,
      reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
      reinterpret_cast<const unsigned char*>(associated.data()), associated.size(), nullptr,
      reinterpret_cast<const unsigned char*>(nonce.data()), key.data());
  out.resize(kNonceSize + written);
  return out;
}

bool Open(const FileKey& key, const std::string& sealed, const std::string& associated,
          std::string& plain) {
  if (!SodiumReady() || sealed.size() < kNonceSize + kTagSize) return false;
  std::string out(sealed.size() - kNonceSize - kTagSize, '\0');
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(out.data()), &written, nullptr,
          reinterpret_cast<const unsigned char*>(sealed.data() + kNonceSize),
          sealed.size() - kNonceSize, reinterpret_cast<const unsigned char*>(associated.data()),
          associated.size(), reinterpret_cast<const unsigned char*>(sealed.data()),
          key.data()) != 0)
    return false;
  out.resize(written);
  plain = std::move(out);
  return true;
}

}  // namespace vx::datafile
