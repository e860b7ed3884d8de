/*
 * Turns the folder's secret setting into per-file keys, and seals and opens data with them through
 * libsodium. FolderSecret reads the setting once. A "key:" prefix with 64 hex digits gives the
 * folder key directly, and the default password is hashed into one. Any other non-empty text stays
 * a password. fileKey then derives each file's key from its salt, by keyed BLAKE2b or by Argon2id
 * as the profile says. Seal puts a random nonce before the XChaCha20-Poly1305 output, and Open
 * reads it back from there.
 */
#include "platform/datafile/file_key.h"

#include <sodium.h>

#include "platform/os/security_settings.h"

namespace vx::datafile {
namespace {

// sodium_init runs only on the first call, through a function-local static; later calls return
// that saved result, so a failure is never retried.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

constexpr std::string_view kKeyPrefix = "key:";
// Two hex digits per byte, so a 32-byte key takes 64 digits.
constexpr size_t kKeyHexDigits = 2 * kKeySize;

// Personalisations of the keyed hashes (16 bytes each), so that a key made
// for one use is never the key of another.
constexpr unsigned char kFileKeyPersonal[16] = {'v', 'x', ' ', 'd', 'a', 't', 'a', ' ',
                                                'f', 'i', 'l', 'e', ' ', 'k', 'e', 'y'};
constexpr unsigned char kDefaultKeyPersonal[16] = {'v', 'x', ' ', 'd', 'e', 'f', 'a', 'u',
                                                   'l', 't', ' ', 'k', 'e', 'y', 0, 0};
constexpr unsigned char kTagPersonal[16] = {'v', 'x', ' ', 's', 'e', 'c', 'r', 'e',
                                            't', ' ', 't', 'a', 'g', 0, 0, 0};

// True when `setting` starts with "key:", whatever the case of its letters.
bool HasKeyPrefix(std::string_view setting) {
  if (setting.size() < kKeyPrefix.size()) return false;
  for (size_t i = 0; i < kKeyPrefix.size(); ++i) {
    // Only ASCII A to Z are lowered, so "KEY:" and "Key:" match while other bytes compare as they
    // are.
    const char c = setting[i] >= 'A' && setting[i] <= 'Z' ? static_cast<char>(setting[i] - 'A' + 'a') : setting[i];
    if (c != kKeyPrefix[i]) return false;
  }
  return true;
}

}  // namespace

FileKey::~FileKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

FolderSecret::FolderSecret(std::string_view setting) : text_(setting) {
  SodiumReady();
  if (HasKeyPrefix(setting)) {
    const std::string_view hex = setting.substr(kKeyPrefix.size());
    size_t written = 0;
    const char* end = nullptr;
    // Keyed only when exactly 64 digits are given and all of them are consumed into 32 bytes; 63
    // digits, or a space among them, leaves keyed_ false and so malformed_ true.
    keyed_ = hex.size() == kKeyHexDigits &&
             sodium_hex2bin(folderKey_.data(), folderKey_.size(), hex.data(), hex.size(), nullptr, &written,
                            &end) == 0 &&
             written == kKeySize && end == hex.data() + hex.size();
    malformed_ = !keyed_;
  } else if (setting.empty()) {
    malformed_ = true;
  } else if (setting == kDefaultDataFilePassword) {
    // The default password's text goes through unkeyed BLAKE2b with its own personalisation to
    // fill folderKey_; every other text leaves keyed_ false and acts as a password.
    crypto_generichash_blake2b_salt_personal(folderKey_.data(), folderKey_.size(),
                                             reinterpret_cast<const unsigned char*>(setting.data()),
                                             setting.size(), nullptr, 0, nullptr, kDefaultKeyPersonal);
    keyed_ = true;
  }
}

FolderSecret::~FolderSecret() {
  WipeSecret(text_);
  sodium_memzero(folderKey_.data(), folderKey_.size());
}

std::optional<uint8_t> FolderSecret::profileForNewFiles() const {
  if (malformed_) return std::nullopt;
  return keyed_ ? kProfileFolderKey : kProfilePassword;
}

std::optional<FileKey> FolderSecret::fileKey(uint8_t profile, std::string_view salt) const {
  if (salt.size() != kSaltSize || !SodiumReady()) return std::nullopt;
  const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.data());
  FileKey key;
  if (profile == kProfileFolderKey) {
    // The folder key is the hash key and the file's salt the salt parameter; the message itself is
    // empty.
    if (!keyed_ ||
        crypto_generichash_blake2b_salt_personal(key.data(), kKeySize, nullptr, 0, folderKey_.data(),
                                                 folderKey_.size(), saltBytes, kFileKeyPersonal) != 0)
      return std::nullopt;
    return key;
  }
  if (profile == kProfilePassword) {
    // text_ is used even when the setting holds a key, so files sealed under the password profile
    // still open. The limits are two passes and 16 MiB.
    if (crypto_pwhash(key.data(), kKeySize, text_.data(), text_.size(), saltBytes, 2, 16u << 20,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
      return std::nullopt;
    return key;
  }
  return std::nullopt;
}

std::string FolderSecret::tag() const {
  std::string out(16, '\0');
  // An unkeyed 16-byte hash of the text: the same setting always gives the same tag, and different
  // settings almost surely differ.
  crypto_generichash_blake2b_salt_personal(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                                           reinterpret_cast<const unsigned char*>(text_.data()), text_.size(),
                                           nullptr, 0, nullptr, kTagPersonal);
  return out;
}

std::optional<std::string> SecretFault(std::string_view setting) {
  if (setting.empty()) return "is empty: an empty secret seals nothing";
  // Past this line the setting is non-empty with no profile, which only a "key:" prefix produces,
  // so the substr below skips exactly that prefix.
  if (FolderSecret(setting).profileForNewFiles()) return std::nullopt;
  const std::string_view hex = setting.substr(kKeyPrefix.size());
  std::string fault = "starts with \"key:\" but is no key (\"key:\" and " + std::to_string(kKeyHexDigits) +
                      " hexadecimal digits): ";
  // The position is counted from 1, so "key:12g..." reports character 3.
  const size_t bad = hex.find_first_not_of("0123456789abcdefABCDEF");
  if (bad != std::string_view::npos)
    return fault + "character " + std::to_string(bad + 1) + " after \"key:\" is not a hexadecimal digit";
  return fault + "it has " + std::to_string(hex.size()) + " digits";
}

std::string NewFolderKeySetting() {
  SodiumReady();
  unsigned char key[kKeySize];
  randombytes_buf(key, sizeof key);
  char hex[kKeyHexDigits + 1];
  sodium_bin2hex(hex, sizeof hex, key, sizeof key);
  std::string setting = std::string(kKeyPrefix) + hex;
  sodium_memzero(key, sizeof key);
  sodium_memzero(hex, sizeof hex);
  return setting;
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
  // out holds the nonce, the ciphertext and the 16-byte tag; the resize keeps what the encryption
  // reports.
  out.resize(kNonceSize + written);
  return out;
}

bool Open(const FileKey& key, const std::string& sealed, const std::string& associated,
          std::string& plain) {
  // Anything shorter than a nonce plus a tag cannot be sealed text and fails before decryption.
  if (!SodiumReady() || sealed.size() < kNonceSize + kTagSize) return false;
  std::string out(sealed.size() - kNonceSize - kTagSize, '\0');
  unsigned long long written = 0;
  // The first 24 bytes are taken as the nonce, and the associated data must equal what Seal was
  // given; on any mismatch plain is left untouched.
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
