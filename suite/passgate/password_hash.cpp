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
  // A hash of HashPassword's parameters that no password matches (made from
  // random bytes that were thrown away): a login without a usable hash is
  // checked against it, so that it costs what a wrong password costs.
  static const char kStandIn[] =
      "$argon2id$v=19$m=65536,t=2,p=1$1V+jdSiZmfRaiT2XukxvKw$XP/HqWk2y+6k785/x8qpo8pO6w37CXmdzbkkeTPZRnQ";
  const bool usable = storedHash.size() < crypto_pwhash_STRBYTES && storedHash.rfind("$argon2id$", 0) == 0 &&
                      crypto_pwhash_str_needs_rehash(storedHash.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                     crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
  const bool matches =
      crypto_pwhash_str_verify(usable ? storedHash.c_str() : kStandIn, password.data(), password.size()) == 0;
  return usable && matches;
}

}  // namespace vx
