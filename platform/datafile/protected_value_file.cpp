#include "platform/datafile/protected_value_file.h"

#include "platform/datafile/file_access.h"
#include "platform/datafile/file_key.h"
#include "platform/datafile/value_codec.h"

namespace vx {
namespace {

using namespace datafile;

constexpr char kMagic[4] = {'V', 'X', 'P', 'V'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = sizeof kMagic + 2 + kSaltSize;

DataFileStatus ReadValues(const std::string& path, const std::string& password,
                          const std::vector<DataValue::Kind>* expected, std::vector<DataValue>& out) {
  std::string file;
  if (DataFileStatus s = ReadWholeFile(path, file); s != DataFileStatus::Ok) return s;
  if (file.size() < kHeaderSize + kNonceSize + kTagSize ||
      file.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0 ||
      static_cast<uint8_t>(file[4]) != kVersion)
    return DataFileStatus::ReadFailed;

  const std::string header = file.substr(0, kHeaderSize);
  auto key = DeriveFileKey(password, header.substr(6, kSaltSize), static_cast<uint8_t>(file[5]));
  std::string plain;
  if (!key || !Open(*key, file.substr(kHeaderSize), header, plain)) return DataFileStatus::ReadFailed;

  size_t pos = 0;
  uint32_t count = 0;
  std::vector<DataValue> values;
  if (!GetU32(plain, pos, count) ||
      !GetValues(std::string_view(plain).substr(pos), count, values) ||
      (expected && !KindsMatch(values, *expected)))
    return DataFileStatus::ReadFailed;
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
  std::string header(kMagic, sizeof kMagic);
  header.push_back(static_cast<char>(kVersion));
  header.push_back(static_cast<char>(kKeyProfileArgon2id16M));
  const std::string salt = RandomBytes(kSaltSize);
  header += salt;
  auto key = DeriveFileKey(password, salt, kKeyProfileArgon2id16M);
  if (!key) return DataFileStatus::WriteFailed;

  std::string plain;
  PutU32(plain, static_cast<uint32_t>(values.size()));
  PutValues(plain, values);
  return ReplaceFile(path, header + Seal(*key, plain, header), mustExist);
}

}  // namespace vx
