#include "suite/passgate/password_hash.h"

#include <sodium.h>

namespace vx {
namespace {
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}
}  // namespace

std::optional<std::string> HashPassword(const std::string& password) {
  if (!SodiumReady()) return std::nullopt;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  return std::string(out);
}

bool VerifyPassword(const std::string& storedHash, const std::string& password) {
  if (!SodiumReady()) return false;
  if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
  if (storedHash.rfind("$argon2id$", 0) != 0) return false;
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace vx
