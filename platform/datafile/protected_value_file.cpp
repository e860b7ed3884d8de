#include "platform/datafile/protected_value_file.h"

#include <optional>

#include "platform/datafile/file_key.h"
#include "platform/datafile/value_codec.h"
#include "platform/os/file_access.h"

namespace vx {
namespace {

using namespace datafile;

constexpr char kMagic[4] = {'V', 'X', 'P', 'V'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = sizeof kMagic + 2 + kSaltSize;

// A file's content as opened: its header (profile and salt), the key it was
// sealed with, and its values in the byte form they are sealed in.
struct OpenedFile {
  std::string header;
  std::optional<FileKey> key;
  std::string plain;
  uint8_t profile() const { return static_cast<uint8_t>(header[5]); }
};

// Opens the bytes of a file with the secret; false when they are not such a
// file, or not one this secret opens.
bool OpenBytes(const std::string& file, const FolderSecret& secret, OpenedFile& out) {
  if (file.size() < kHeaderSize + kNonceSize + kTagSize ||
      file.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0 ||
      static_cast<uint8_t>(file[4]) != kVersion)
    return false;
  out.header = file.substr(0, kHeaderSize);
  out.key = secret.fileKey(out.profile(), std::string_view(out.header).substr(6, kSaltSize));
  return out.key && Open(*out.key, file.substr(kHeaderSize), out.header, out.plain);
}

std::string PlainBytes(const std::vector<DataValue>& values) {
  std::string plain;
  PutU32(plain, static_cast<uint32_t>(values.size()));
  PutValues(plain, values);
  return plain;
}

// The values of files read lately: a file read at every list fill (the
// signed-in user) costs one look at the file system instead of a read, a
// key and a decryption, until it changes.
RememberedReads<std::vector<DataValue>>& Remembered() {
  static RememberedReads<std::vector<DataValue>> remembered(8);
  return remembered;
}

DataFileStatus ReadValues(const std::string& path, const std::string& password,
                          const std::vector<DataValue::Kind>* expected, std::vector<DataValue>& out) {
  const FolderSecret secret(password);
  const std::string tag = secret.tag();
  if (const std::vector<DataValue>* kept = Remembered().find(path, tag)) {
    if (expected && !KindsMatch(*kept, *expected)) return DataFileStatus::ReadFailed;
    out = *kept;
    return DataFileStatus::Ok;
  }

  FileBytes file;
  if (DataFileStatus s = ReadWholeFile(path, file); s != DataFileStatus::Ok) return s;
  OpenedFile opened;
  size_t pos = 0;
  uint32_t count = 0;
  std::vector<DataValue> values;
  if (!OpenBytes(file.bytes, secret, opened) || !GetU32(opened.plain, pos, count) ||
      !GetValues(std::string_view(opened.plain).substr(pos), count, values))
    return DataFileStatus::ReadFailed;
  Remembered().keep(path, tag, file, values);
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
  const FolderSecret secret(password);
  const std::optional<uint8_t> profile = secret.profileForNewFiles();
  if (!profile) return DataFileStatus::WriteFailed;
  const std::string plain = PlainBytes(values);
  // A file this secret opens, sealed as it seals new files, is not written
  // at all when it holds these very values already, and otherwise keeps its
  // salt and so the key that opened it.
  OpenedFile old;
  FileBytes file;
  if (ReadWholeFile(path, file) == DataFileStatus::Ok && OpenBytes(file.bytes, secret, old) &&
      old.profile() == *profile) {
    if (old.plain == plain) return DataFileStatus::Ok;
  } else {
    old.header.assign(kMagic, sizeof kMagic);
    old.header.push_back(static_cast<char>(kVersion));
    old.header.push_back(static_cast<char>(*profile));
    old.header += RandomBytes(kSaltSize);
    old.key = secret.fileKey(*profile, std::string_view(old.header).substr(6, kSaltSize));
    if (!old.key) return DataFileStatus::WriteFailed;
  }
  Remembered().forget(path);
  return ReplaceFile(path, old.header + Seal(*old.key, plain, old.header), mustExist);
}

}  // namespace vx
