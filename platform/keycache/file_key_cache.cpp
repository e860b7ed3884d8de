#include "platform/keycache/file_key_cache.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <string>

namespace {

constexpr size_t kSaltSize = 16;
constexpr size_t kKeySize = 32;
constexpr unsigned kProfileArgon2id16M = 1;
// A handful of files are read in a session; a small list, most recent first.
constexpr size_t kCacheSize = 32;

struct CachedKey {
  std::string password;
  std::string salt;
  unsigned profile;
  std::array<unsigned char, kKeySize> key;
};

std::mutex g_mutex;
std::condition_variable g_derived;
std::list<CachedKey> g_cache;
// Keys being derived right now, as password + salt + profile.
std::list<std::string> g_inFlight;
unsigned long g_derivations = 0;

bool Remembered(const std::string& password, const std::string& salt, unsigned profile, unsigned char* key) {
  for (auto it = g_cache.begin(); it != g_cache.end(); ++it) {
    if (it->profile == profile && it->salt == salt && it->password == password) {
      g_cache.splice(g_cache.begin(), g_cache, it);
      std::memcpy(key, g_cache.front().key.data(), kKeySize);
      return true;
    }
  }
  return false;
}

}  // namespace

int vx_file_key(const char* password, size_t passwordSize, const unsigned char* salt, size_t saltSize,
                unsigned profile, unsigned char* key) {
  if (saltSize != kSaltSize || profile != kProfileArgon2id16M || sodium_init() < 0) return -1;
  const std::string pw(password, passwordSize);
  const std::string s(reinterpret_cast<const char*>(salt), saltSize);
  const std::string id = pw + '\0' + s + static_cast<char>(profile);
  {
    // A caller wanting a key that another thread is deriving waits for it
    // instead of deriving it again.
    std::unique_lock<std::mutex> lock(g_mutex);
    g_derived.wait(lock, [&] { return std::find(g_inFlight.begin(), g_inFlight.end(), id) == g_inFlight.end(); });
    if (Remembered(pw, s, profile, key)) return 0;
    g_inFlight.push_back(id);
  }
  CachedKey entry{pw, s, profile, {}};
  const bool derived = crypto_pwhash(entry.key.data(), kKeySize, pw.data(), pw.size(), salt, 2, 16u << 20,
                                     crypto_pwhash_ALG_ARGON2ID13) == 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_inFlight.remove(id);
  g_derived.notify_all();
  if (!derived) return -1;
  ++g_derivations;
  std::memcpy(key, entry.key.data(), kKeySize);
  g_cache.push_front(std::move(entry));
  if (g_cache.size() > kCacheSize) g_cache.pop_back();
  return 0;
}

unsigned long vx_file_key_derivations(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_derivations;
}
