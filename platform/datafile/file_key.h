#pragma once
// Keys of the protected data files. Every file has a random salt of its own
// and names the profile its key was made with, from the folder's secret (the
// data-file password setting):
// - kProfileFolderKey: keyed BLAKE2b of the folder's key over the file's
//   salt, a matter of microseconds. The folder's key is the random key its
//   setting holds ("key:" and 64 hexadecimal digits, as vxsetup makes it),
//   or, for the long-standing default password, a key made from that
//   password: everybody knows it, so no derivation could make it secret.
// - kProfilePassword: Argon2id (16 MiB, two passes) of a password an
//   operator chose and the file's salt, memory-hard because such a password
//   may be guessed. Every file was sealed so (with the setting's text as its
//   password) before folders had keys, and such files are read so still.
// Nothing is remembered between calls: keys live as long as the call that
// needs them, and are wiped when they go.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::datafile {

constexpr size_t kSaltSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 24;  // XChaCha20-Poly1305
constexpr size_t kTagSize = 16;

constexpr uint8_t kProfilePassword = 1;
constexpr uint8_t kProfileFolderKey = 2;

// A key that is wiped from memory when it goes.
class FileKey {
 public:
  FileKey() = default;
  FileKey(const FileKey&) = default;
  FileKey& operator=(const FileKey&) = default;
  ~FileKey();
  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }

 private:
  std::array<unsigned char, kKeySize> bytes_{};
};

// The folder's secret as the data-file password setting holds it: a key
// when the text is "key:" followed by 64 hexadecimal digits, a password
// otherwise. A text that starts with "key:" (in any case) is always taken
// for a key, so that a key mistyped is never taken for a password; such a
// malformed key seals nothing, nor does an empty text. Files sealed under
// such a text earlier still open with it.
class FolderSecret {
 public:
  explicit FolderSecret(std::string_view setting);
  ~FolderSecret();
  FolderSecret(const FolderSecret&) = delete;
  FolderSecret& operator=(const FolderSecret&) = delete;

  // The profile new files are sealed with: the folder key's, or the
  // password's; nullopt for a malformed key.
  std::optional<uint8_t> profileForNewFiles() const;
  // The key of a file sealed under `profile` with `salt` (kSaltSize bytes);
  // nullopt when this secret cannot make it (a password has no folder key,
  // an unknown profile) or the derivation fails (out of memory).
  std::optional<FileKey> fileKey(uint8_t profile, std::string_view salt) const;
  // Tells secrets apart without holding them: what a file read under this
  // secret is remembered with.
  std::string tag() const;

 private:
  std::string text_;  // the setting as written: the password of kProfilePassword
  bool keyed_ = false;
  bool malformed_ = false;
  std::array<unsigned char, kKeySize> folderKey_{};
};

// Why a setting seals nothing (SecretFault(s) is set exactly when
// FolderSecret(s) has no profile for new files), said so that its operator
// can put it right: "is empty: ...", "starts with \"key:\" but ...".
std::optional<std::string> SecretFault(std::string_view setting);

// The setting of a new random folder key: "key:" and 64 hexadecimal digits.
std::string NewFolderKeySetting();

// Random bytes for salts and nonces.
std::string RandomBytes(size_t n);

// Seals `plain` with the key; returns nonce + ciphertext + tag.
std::string Seal(const FileKey& key, const std::string& plain, const std::string& associated);
// Opens what Seal made; false when it was altered or the key is wrong.
bool Open(const FileKey& key, const std::string& sealed, const std::string& associated,
          std::string& plain);

}  // namespace vx::datafile
