#include "platform/keycache/file_key_cache.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <list>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/datafile/file_key.h"

namespace {

using vx::datafile::kKeySize;
using vx::datafile::kSaltSize;
constexpr unsigned kProfileArgon2id16M = vx::datafile::kKeyProfileArgon2id16M;
// A handful of files are read in a session; a small list, most recent first.
constexpr size_t kCacheSize = 32;

struct CachedKey {
  std::string password;
  std::string salt;
  unsigned profile;
  std::array<unsigned char, kKeySize> key;
};

// Never destroyed: a prefetching thread may still use it while the process
// ends.
struct State {
  std::mutex mutex;
  std::condition_variable derived;
  std::list<CachedKey> cache;
  // Keys being derived right now, as password + salt + profile.
  std::list<std::string> inFlight;
  unsigned long derivations = 0;
  // Memory-hard work under way: derivations, and whether work of a caller's
  // own (a password check) runs; how many callers that need their result
  // now wait for their turn.
  std::condition_variable turnFree;
  int deriving = 0;
  bool ownWork = false;
  int waiting = 0;
};
State& S() {
  static State* state = new State;
  return *state;
}

bool Remembered(const std::string& password, const std::string& salt, unsigned profile, unsigned char* key) {
  auto& cache = S().cache;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->profile == profile && it->salt == salt && it->password == password) {
      cache.splice(cache.begin(), cache, it);
      std::memcpy(key, cache.front().key.data(), kKeySize);
      return true;
    }
  }
  return false;
}

// Two derivations may run at once (32 MiB, half of what a password check
// takes); a caller's own memory-hard work runs alone.
constexpr int kDerivationsAtOnce = 2;

enum class Turn { KeyAhead, KeyNow, OwnWork };

// Waits for the turn of one piece of memory-hard work. Keys derived ahead
// wait while anyone needing a result now waits.
void BeginTurn(Turn turn) {
  std::unique_lock<std::mutex> lock(S().mutex);
  State& s = S();
  if (turn != Turn::KeyAhead) ++s.waiting;
  s.turnFree.wait(lock, [&s, turn] {
    if (s.ownWork) return false;
    if (turn == Turn::OwnWork) return s.deriving == 0;
    return s.deriving < kDerivationsAtOnce && (turn == Turn::KeyNow || s.waiting == 0);
  });
  if (turn != Turn::KeyAhead) --s.waiting;
  if (turn == Turn::OwnWork)
    s.ownWork = true;
  else
    ++s.deriving;
}

void EndTurn(Turn turn) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (turn == Turn::OwnWork)
    S().ownWork = false;
  else
    --S().deriving;
  S().turnFree.notify_all();
}

int FileKey(const char* password, size_t passwordSize, const unsigned char* salt, size_t saltSize,
            unsigned profile, unsigned char* key, Turn turn) {
  if (saltSize != kSaltSize || profile != kProfileArgon2id16M || sodium_init() < 0) return -1;
  const std::string pw(password, passwordSize);
  const std::string s(reinterpret_cast<const char*>(salt), saltSize);
  const std::string id = pw + '\0' + s + static_cast<char>(profile);
  {
    // A caller wanting a key that another thread is deriving waits for it
    // instead of deriving it again.
    std::unique_lock<std::mutex> lock(S().mutex);
    auto& inFlight = S().inFlight;
    S().derived.wait(lock, [&] { return std::find(inFlight.begin(), inFlight.end(), id) == inFlight.end(); });
    if (Remembered(pw, s, profile, key)) return 0;
    inFlight.push_back(id);
  }
  CachedKey entry{pw, s, profile, {}};
  BeginTurn(turn);
  const bool derived = crypto_pwhash(entry.key.data(), kKeySize, pw.data(), pw.size(), salt, 2, 16u << 20,
                                     crypto_pwhash_ALG_ARGON2ID13) == 0;
  EndTurn(turn);
  std::lock_guard<std::mutex> lock(S().mutex);
  S().inFlight.remove(id);
  S().derived.notify_all();
  if (!derived) return -1;
  ++S().derivations;
  std::memcpy(key, entry.key.data(), kKeySize);
  S().cache.push_front(std::move(entry));
  if (S().cache.size() > kCacheSize) S().cache.pop_back();
  return 0;
}

}  // namespace

int vx_file_key(const char* password, size_t passwordSize, const unsigned char* salt, size_t saltSize,
                unsigned profile, unsigned char* key) {
  return FileKey(password, passwordSize, salt, saltSize, profile, key, Turn::KeyNow);
}

void vx_begin_memory_hard_work(void) { BeginTurn(Turn::OwnWork); }

void vx_end_memory_hard_work(void) { EndTurn(Turn::OwnWork); }

void vx_prefetch_file_keys(const char* password, size_t passwordSize, const unsigned char* salts, size_t count,
                           unsigned profile) {
  struct Work {
    std::mutex mutex;
    std::string password;
    std::deque<std::string> salts;  // in the order they are wanted
    unsigned profile;
  };
  auto work = std::make_shared<Work>();
  work->password.assign(password, passwordSize);
  for (size_t i = 0; i < count; ++i)
    work->salts.emplace_back(reinterpret_cast<const char*>(salts) + i * kSaltSize, kSaltSize);
  work->profile = profile;
  // As many threads as derivations may run at once, taking the salts in the
  // order given; the caller's own work runs beside them.
  for (size_t t = 0; t < std::min<size_t>(kDerivationsAtOnce, count); ++t) {
    std::thread([work] {
      for (;;) {
        std::string salt;
        {
          std::lock_guard<std::mutex> lock(work->mutex);
          if (work->salts.empty()) return;
          salt = std::move(work->salts.front());
          work->salts.pop_front();
        }
        unsigned char key[kKeySize];
        FileKey(work->password.data(), work->password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                salt.size(), work->profile, key, Turn::KeyAhead);
        sodium_memzero(key, sizeof key);
      }
    }).detach();
  }
}

unsigned long vx_file_key_derivations(void) {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().derivations;
}
