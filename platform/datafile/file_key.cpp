#include "platform/datafile/file_key.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

MemoryHardTurn::MemoryHardTurn() { vx_begin_memory_hard_work(); }
MemoryHardTurn::~MemoryHardTurn() { vx_end_memory_hard_work(); }

namespace {

// The salt of a protected data file of the current key profile, from its
// header: "VXPV", version, profile, salt (value files) or "VXRT", version,
// flags, profile, salt (record tables, when protected). Empty otherwise.
std::string SaltOf(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  char head[7 + kSaltSize] = {};
  const bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head);
  close(fd);
  if (!read || head[4] != 1) return {};
  if (std::memcmp(head, "VXPV", 4) == 0 && head[5] == kKeyProfileArgon2id16M) return std::string(head + 6, kSaltSize);
  if (std::memcmp(head, "VXRT", 4) == 0 && head[5] == 1 && head[6] == kKeyProfileArgon2id16M)
    return std::string(head + 7, kSaltSize);
  return {};
}

// The names of the data files (*.dat) in `folder`, sorted.
std::vector<std::string> DataFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string SaltForNewFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string own = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const std::string& name : DataFilesIn(folder)) {
    if (name == own) continue;
    std::string salt = SaltOf(folder + "/" + name);
    if (!salt.empty()) return salt;
  }
  return RandomBytes(kSaltSize);
}

void PrefetchFileKeys(const std::vector<std::string>& paths, const std::string& password) {
  std::string salts;
  for (const std::string& path : paths) salts += SaltOf(path);
  if (!salts.empty())
    vx_prefetch_file_keys(password.data(), password.size(), reinterpret_cast<const unsigned char*>(salts.data()),
                          salts.size() / kSaltSize, kKeyProfileArgon2id16M);
}

void PrefetchFileKeys(const std::string& folder, const std::string& password) {
  std::vector<std::string> paths;
  for (const std::string& name : DataFilesIn(folder)) paths.push_back(folder + "/" + name);
  PrefetchFileKeys(paths, password);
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
