#include "platform/datafile/file_key.h"

#include <sodium.h>

#include "platform/keycache/file_key_cache.h"

namespace vx::datafile {
namespace {

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::optional<FileKey> DeriveFileKey(const std::string& password, const std::string& salt,
                                     uint8_t profile) {
  FileKey key{};
  if (vx_file_key(password.data(), password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                  salt.size(), profile, key.data()) != 0)
    return std::nullopt;
  return key;
}

unsigned long FileKeyDerivations() { return vx_file_key_derivations(); }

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
