#include "platform/datafile/protected_value_file.h"

#include <list>
#include <optional>

#include "platform/datafile/file_access.h"
#include "platform/datafile/file_key.h"
#include "platform/datafile/value_codec.h"

namespace vx {
namespace {

using namespace datafile;

constexpr char kMagic[4] = {'V', 'X', 'P', 'V'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = sizeof kMagic + 2 + kSaltSize;

// A file's content as read: its header (with the salt) and its values in the
// byte form they are sealed in.
struct OpenedFile {
  std::string header;
  std::string plain;
};

// Reads and opens the file with the password; status as the readers report it.
DataFileStatus OpenFile(const std::string& path, const std::string& password, OpenedFile& out,
                        FileIdentity* identity = nullptr) {
  std::string file;
  if (DataFileStatus s = ReadWholeFile(path, file, kMaxDataFileSize, nullptr, identity); s != DataFileStatus::Ok)
    return s;
  if (file.size() < kHeaderSize + kNonceSize + kTagSize ||
      file.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0 ||
      static_cast<uint8_t>(file[4]) != kVersion)
    return DataFileStatus::ReadFailed;

  out.header = file.substr(0, kHeaderSize);
  auto key = DeriveFileKey(password, out.header.substr(6, kSaltSize), static_cast<uint8_t>(file[5]));
  if (!key || !Open(*key, file.substr(kHeaderSize), out.header, out.plain)) return DataFileStatus::ReadFailed;
  return DataFileStatus::Ok;
}

std::string PlainBytes(const std::vector<DataValue>& values) {
  std::string plain;
  PutU32(plain, static_cast<uint32_t>(values.size()));
  PutValues(plain, values);
  return plain;
}

// The values of files read lately, each kept with the identity of the file
// it came from and used again while the file keeps that identity: a file
// read at every list fill (the signed-in user) costs one look at the file
// system instead of a read and a decryption.
RememberedReads<std::vector<DataValue>>& Remembered() {
  static RememberedReads<std::vector<DataValue>> remembered(8);
  return remembered;
}

void Forget(const std::string& path) { Remembered().forget(path); }

DataFileStatus ReadValues(const std::string& path, const std::string& password,
                          const std::vector<DataValue::Kind>* expected, std::vector<DataValue>& out) {
  if (const std::vector<DataValue>* kept = Remembered().find(path, password)) {
    if (expected && !KindsMatch(*kept, *expected)) return DataFileStatus::ReadFailed;
    out = *kept;
    return DataFileStatus::Ok;
  }

  const int64_t began = FileClockNs();
  OpenedFile opened;
  FileIdentity identity;
  Forget(path);
  if (DataFileStatus s = OpenFile(path, password, opened, &identity); s != DataFileStatus::Ok) return s;
  size_t pos = 0;
  uint32_t count = 0;
  std::vector<DataValue> values;
  if (!GetU32(opened.plain, pos, count) || !GetValues(std::string_view(opened.plain).substr(pos), count, values))
    return DataFileStatus::ReadFailed;
  Remembered().keep(path, password, identity, began, values);
  if (expected && !KindsMatch(values, *expected)) return DataFileStatus::ReadFailed;
  out = std::move(values);
  return DataFileStatus::Ok;
}

}  // namespace

DataFileStatus ReadProtectedValues(const std::string& path, const std::string& password,
                                   const std::vector<DataValue::Kind>& expected,
                                   std::vector<DataValue>& out) {
  return ReadValues(path, password, &expected, out);
}

DataFileStatus ReadAnyProtectedValues(const std::string& path, const std::string& password,
                                      std::vector<DataValue>& out) {
  return ReadValues(path, password, nullptr, out);
}

DataFileStatus WriteProtectedValues(const std::string& path, const std::string& password,
                                    const std::vector<DataValue>& values, bool mustExist) {
  const std::string plain = PlainBytes(values);
  // A file this password opens keeps its salt, whose key the process already
  // knows from reading it, and is not written at all when it holds these
  // very values already.
  std::string header;
  OpenedFile old;
  if (OpenFile(path, password, old) == DataFileStatus::Ok &&
      static_cast<uint8_t>(old.header[5]) == kKeyProfileArgon2id16M) {
    if (old.plain == plain) return DataFileStatus::Ok;
    header = old.header;
  } else {
    header.assign(kMagic, sizeof kMagic);
    header.push_back(static_cast<char>(kVersion));
    header.push_back(static_cast<char>(kKeyProfileArgon2id16M));
    header += SaltForNewFile(path);
  }
  auto key = DeriveFileKey(password, header.substr(6, kSaltSize), kKeyProfileArgon2id16M);
  if (!key) return DataFileStatus::WriteFailed;
  Forget(path);
  return ReplaceFile(path, header + Seal(*key, plain, header), mustExist);
}

}  // namespace vx
