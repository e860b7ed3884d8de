/*
 * Reads the settings files and turns any unreadable one into a fatal error. ReadSetting and
 * LoadSecuritySettings both hand a failed read to FailSettingsFile, which shows the file's name
 * and ends the program, so neither returns on failure.
 */
#include "shared/settings.h"

#include <optional>
#include <vector>

#include "platform/os/end_program.h"
#include "platform/os/ini_file.h"
#include "platform/ui/message_port.h"

namespace vx {
namespace {

[[noreturn]] void FailSettingsFile(const std::string& path) {
  // Only the part after the last '/' is shown: "/opt/app/sysset.ini" gives "sysset.ini".
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  CurrentMessagePort().messageBox("错误", "系统设置文件错误，请与技术人员联系！文件：" + name,
                                  MessageIcon::Error);
  EndProgram(kExitError);
}

}  // namespace

std::string ReadSetting(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& defaultValue) {
  std::vector<std::optional<std::string>> values;
  if (IniReadKeys(path, section, {key}, values) != DataFileStatus::Ok) FailSettingsFile(path);
  if (!values[0]) return defaultValue;
  return std::move(*values[0]);  // the caller's only copy
}

SecuritySettings LoadSecuritySettings() {
  SecuritySettings settings;
  if (ReadSecuritySettings(settings) != DataFileStatus::Ok) FailSettingsFile(kSecuritySettingsFile);
  return settings;
}

}  // namespace vx
