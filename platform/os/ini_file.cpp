#include "platform/os/ini_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/os/file_access.h"
#include "platform/os/security_settings.h"

namespace vx {
namespace {

// Views into the line they were taken from: reading a setting copies
// nothing but the value found.
std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// "[name]" gives name; anything else is not a section line.
bool SectionOf(std::string_view line, std::string_view& name) {
  std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// "key=value" gives key and value; comments and other lines give false.
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

// A value in double quotes is read without them.
std::string_view Unquoted(std::string_view v) {
  return v.size() >= 2 && v.front() == '"' && v.back() == '"' ? v.substr(1, v.size() - 2) : v;
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Settings files hold secrets (sysset.ini): what is read of them, and what
// a write makes of them on the way, is wiped from memory when it goes
// (WipeSecret). The lists of lines are given their room before they are
// filled, so that growing never leaves a copy of a line behind.

// The lines of files read lately, used again while the file holds the same
// bytes (settings are read again and again: the data-file secret before
// every file read).
struct FileLines {
  std::vector<std::string> lines;
  bool mark = false;
  FileLines() = default;
  FileLines(const FileLines&) = default;
  FileLines& operator=(const FileLines&) = default;
  ~FileLines() {
    for (std::string& line : lines) WipeSecret(line);
  }
};
RememberedReads<FileLines>& Remembered() {
  static RememberedReads<FileLines> remembered(4);
  return remembered;
}

// The lines of an ini file: those remembered from an earlier read while the
// file holds the same bytes, else read into `own`. A byte-order mark at its
// start is not part of the first line (`mark` tells it was there). A file
// that is not there has no lines; nullptr when the file is there but cannot
// be read (no permission, not a regular file, too large).
const FileLines* ReadLines(const std::string& path, FileLines& own) {
  if (const FileLines* kept = Remembered().find(path)) return kept;
  own.lines.clear();
  own.mark = false;
  FileBytes file;
  bool missing = false;
  const DataFileStatus status = ReadWholeFile(path, file, kMaxIniFileSize, &missing);
  if (status != DataFileStatus::Ok) return missing ? &own : nullptr;
  const std::string& text = file.bytes;
  size_t at = 0;
  if (text.compare(0, 3, kByteOrderMark) == 0) {
    own.mark = true;
    at = 3;
  }
  own.lines.reserve(static_cast<size_t>(std::count(text.begin() + at, text.end(), '\n')) + 1);
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const size_t length = end - at - (end > at && text[end - 1] == '\r' ? 1 : 0);
    own.lines.emplace_back(text, at, length);
    at = end + 1;
  }
  Remembered().keep(path, {}, file, own);
  WipeSecret(file.bytes);
  return &own;
}

// The value of `key` in `section` of `lines`, or nothing.
std::optional<std::string> FindValue(const std::vector<std::string>& lines, std::string_view section,
                                     std::string_view key) {
  bool inSection = false;
  std::string_view name, k, v;
  for (const std::string& line : lines) {
    if (SectionOf(line, name)) {
      inSection = EqualNoCase(name, section);
      continue;
    }
    if (inSection && KeyOf(line, k, v) && EqualNoCase(k, key)) return std::string(Unquoted(v));
  }
  return std::nullopt;
}

}  // namespace

DataFileStatus IniReadKeys(const std::string& path, const std::string& section,
                           const std::vector<std::string>& keys,
                           std::vector<std::optional<std::string>>& values) {
  values.clear();
  FileLines own;
  const FileLines* read = ReadLines(path, own);
  if (!read) return DataFileStatus::ReadFailed;
  values.reserve(keys.size());
  for (const std::string& key : keys) values.push_back(FindValue(read->lines, section, key));
  return DataFileStatus::Ok;
}

bool IniWrite(const std::string& path, const std::string& section, const std::string& key,
              const std::string& value) {
  FileLines own;
  const FileLines* read = ReadLines(path, own);
  // A file that cannot be read is not replaced by one holding only this key.
  if (!read) return false;
  FileLines changed;  // wiped when it goes
  changed.lines.reserve(read->lines.size() + 3);
  changed.lines.assign(read->lines.begin(), read->lines.end());
  std::vector<std::string>& lines = changed.lines;
  const bool mark = read->mark;
  int sectionLine = -1, lastInSection = -1, keyLine = -1;
  bool inSection = false;
  std::string_view name, k, v;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SectionOf(lines[i], name)) {
      inSection = EqualNoCase(name, section);
      if (inSection && sectionLine < 0) sectionLine = lastInSection = static_cast<int>(i);
      continue;
    }
    if (!inSection) continue;
    if (!Trim(lines[i]).empty()) lastInSection = static_cast<int>(i);
    if (keyLine < 0 && KeyOf(lines[i], k, v) && EqualNoCase(k, key)) keyLine = static_cast<int>(i);
  }
  // A setting that holds this value already leaves the file as it is.
  if (keyLine >= 0 && KeyOf(lines[keyLine], k, v) && Unquoted(v) == value) return true;
  std::string entry;
  entry.reserve(key.size() + 1 + value.size());
  entry.append(key).append(1, '=').append(value);
  if (keyLine >= 0) {
    WipeSecret(lines[keyLine]);
    lines[keyLine].swap(entry);
  } else if (sectionLine >= 0) {
    lines.insert(lines.begin() + lastInSection + 1, std::string())->swap(entry);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + section + "]");
    lines.emplace_back().swap(entry);
  }
  WipeSecret(entry);
  // Written beside the old file and renamed over it, so a failed write keeps
  // it; the new file keeps the old one's permissions (sysset.ini holds the
  // secrets and is readable by its owner only).
  size_t size = mark ? sizeof kByteOrderMark - 1 : 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  if (mark) text += kByteOrderMark;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  const bool written = ReplaceFile(path, text, false) == DataFileStatus::Ok;
  WipeSecret(text);
  return written;
}

}  // namespace vx
