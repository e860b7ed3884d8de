#include "platform/os/ini_file.h"

#include <cctype>
#include <fstream>
#include <vector>

#include "platform/datafile/file_access.h"

namespace vx {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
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
bool SectionOf(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// "key=value" gives key and value; comments and other lines give false.
bool KeyOf(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

std::vector<std::string> ReadLines(const std::string& path, bool& exists) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  exists = static_cast<bool>(in);
  std::string line;
  while (exists && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string IniRead(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& defaultValue) {
  bool exists = false;
  std::vector<std::string> lines = ReadLines(path, exists);
  bool inSection = false;
  std::string name, k, v;
  for (const std::string& line : lines) {
    if (SectionOf(line, name)) {
      inSection = EqualNoCase(name, section);
      continue;
    }
    if (inSection && KeyOf(line, k, v) && EqualNoCase(k, key)) {
      // A value in double quotes is read without them.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return defaultValue;
}

bool IniWrite(const std::string& path, const std::string& section, const std::string& key,
              const std::string& value) {
  bool exists = false;
  std::vector<std::string> lines = ReadLines(path, exists);
  int sectionLine = -1, lastInSection = -1, keyLine = -1;
  bool inSection = false;
  std::string name, k, v;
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
  std::string entry = key + "=" + value;
  if (keyLine >= 0) {
    lines[keyLine] = entry;
  } else if (sectionLine >= 0) {
    lines.insert(lines.begin() + lastInSection + 1, entry);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back(std::string());
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  // Written beside the old file and renamed over it, so a failed write keeps
  // it; the new file keeps the old one's permissions (sysset.ini holds the
  // secrets and is readable by its owner only).
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return datafile::ReplaceFile(path, text, false) == DataFileStatus::Ok;
}

}  // namespace vx
