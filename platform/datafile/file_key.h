#pragma once
// Keys of the password-protected data files. A key is derived from the
// password and the file's random salt with Argon2id (16 MiB, two passes: about
// 15 ms); derived keys are remembered once for the whole process, by the
// program and every module library alike (libvx_keycache.so), because the
// same files are read again and again during a session, and a remembered key
// makes every later read cost only the decryption.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx::datafile {

constexpr size_t kSaltSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 24;  // XChaCha20-Poly1305
constexpr size_t kTagSize = 16;

// The one key profile written today; files name the profile they were made
// with, so the cost can be raised later without breaking old files.
constexpr uint8_t kKeyProfileArgon2id16M = 1;

using FileKey = std::array<unsigned char, kKeySize>;

// nullopt when the profile is unknown or the derivation fails (out of memory).
std::optional<FileKey> DeriveFileKey(const std::string& password, const std::string& salt,
                                     uint8_t profile);
// How many keys the process has derived so far (remembered ones not counted).
unsigned long FileKeyDerivations();

// Starts deriving, beside the caller's thread, the keys of the protected data
// files in `folder` (value files and protected record tables) under
// `password`, so that their first reads find their keys ready; returns at
// once. A file that changes meanwhile is simply read with its new key.
void PrefetchFileKeys(const std::string& folder, const std::string& password);
// The same for the files `paths` only, in that order (keys remembered
// already cost nothing).
void PrefetchFileKeys(const std::vector<std::string>& paths, const std::string& password);

// Holds, for its lifetime, the process's one turn of memory-hard work: no
// key is derived meanwhile (keys derived ahead wait), and it waits for a
// derivation under way to end. For other work of that kind (a password
// check), so that the memory of both is never held at once. Wants no key
// while it lives.
class MemoryHardTurn {
 public:
  MemoryHardTurn();
  ~MemoryHardTurn();
  MemoryHardTurn(const MemoryHardTurn&) = delete;
  MemoryHardTurn& operator=(const MemoryHardTurn&) = delete;
};

// The salt of a new protected file at `path`: the salt of the protected
// files beside it when there are any, so that the files of one folder share
// one key per password and the process derives it once, not once per file
// (each seal still has its own random nonce); a random one otherwise.
std::string SaltForNewFile(const std::string& path);

// Random bytes for salts and nonces.
std::string RandomBytes(size_t n);

// Seals `plain` with the key; returns nonce + ciphertext + tag.
std::string Seal(const FileKey& key, const std::string& plain, const std::string& associated);
// Opens what Seal made; false when it was altered or the key is wrong.
bool Open(const FileKey& key, const std::string& sealed, const std::string& associated,
          std::string& plain);

}  // namespace vx::datafile
