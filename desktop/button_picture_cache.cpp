#include "desktop/button_picture_cache.h"

#include <map>

#include "platform/os/program_folder.h"
#include "shared/settings.h"

namespace vx {
namespace {

constexpr uint32_t kKeyWidth = 200;

// The open caches: each file's records as read at open, plus the ones
// appended since, so that a lookup after a store finds it without rereading.
std::map<std::string, RecordTableContent>& OpenCaches() {
  static std::map<std::string, RecordTableContent> caches;
  return caches;
}

TablePassword CachePassword() { return LoadSecuritySettings().datafilePassword; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The key as the cache file keeps it: cut to the key width at a character
// boundary, so that a long key looked up finds the record it was stored as.
std::string StoredKey(const std::string& key) {
  if (key.size() <= kKeyWidth) return key;
  size_t cut = kKeyWidth;
  while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
  return key.substr(0, cut);
}

int FieldIndex(const RecordTableContent& table, const std::string& name) {
  for (size_t i = 0; i < table.fields.size(); ++i)
    if (table.fields[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string HexPictureToBytes(std::string_view text) {
  std::string bytes(text.size() / 2, '\0');
  for (size_t k = 0; k < bytes.size(); ++k) {
    const int high = HexDigit(text[2 * k]);
    const int low = HexDigit(text[2 * k + 1]);
    if (high >= 0 && low >= 0) bytes[k] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::vector<RecordField> ButtonPictureRecordFields(const std::string& keyField) {
  return {{keyField, DataValue::Text, kKeyWidth},
          {"通常图片", DataValue::Bytes, 0},
          {"点燃图片", DataValue::Bytes, 0},
          {"禁止图片", DataValue::Bytes, 0}};
}

std::string WorkbenchPictureCachePath() { return ProgramPath("lib/vxerpbutim.dat"); }
std::string FlowPictureCachePath() { return ProgramPath("lib/vxliubutim.dat"); }

bool OpenPictureCache(const std::string& path) {
  ClosePictureCache(path);
  RecordTableContent content;
  if (ReadRecordTable(path, CachePassword(), content) != DataFileStatus::Ok) return false;
  OpenCaches()[path] = std::move(content);
  return true;
}

void ClosePictureCache(const std::string& path) { OpenCaches().erase(path); }

bool FindButtonPicture(const std::string& path, const std::string& keyField,
                       const std::string& key, ButtonPictures& out) {
  auto& caches = OpenCaches();
  if (!caches.count(path) && !OpenPictureCache(path)) return false;
  const RecordTableContent& table = caches[path];
  const int keyIndex = FieldIndex(table, keyField);
  const int pictures[3] = {FieldIndex(table, "通常图片"), FieldIndex(table, "点燃图片"),
                           FieldIndex(table, "禁止图片")};
  if (keyIndex < 0 || pictures[0] < 0 || pictures[1] < 0 || pictures[2] < 0) return false;
  const std::string wanted = AsciiLower(StoredKey(key));
  for (const Record& record : table.records) {
    if (AsciiLower(record[keyIndex].data) != wanted) continue;
    out.normal = record[pictures[0]].data;
    out.hover = record[pictures[1]].data;
    out.disabled = record[pictures[2]].data;
    return true;
  }
  return false;
}

bool AddButtonPicture(const std::string& path, const std::string& keyField,
                      const std::string& key, const ButtonPictures& pictures) {
  auto& caches = OpenCaches();
  if (!caches.count(path) && !OpenPictureCache(path)) {
    // Missing or unreadable: a new empty cache takes its place whole, so a
    // failure on the way leaves the old file as it was.
    if (CreateRecordTable(path, ButtonPictureRecordFields(keyField), CachePassword(), true) !=
            DataFileStatus::Ok ||
        !OpenPictureCache(path))
      return false;
  }
  Record record{{DataValue::Text, StoredKey(key)},
                {DataValue::Bytes, pictures.normal},
                {DataValue::Bytes, pictures.hover},
                {DataValue::Bytes, pictures.disabled}};
  if (AppendRecord(path, CachePassword(), record) != DataFileStatus::Ok) return false;
  caches[path].records.push_back(std::move(record));
  return true;
}

}  // namespace vx
