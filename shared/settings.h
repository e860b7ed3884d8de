#pragma once
// The program folder's settings files (systeminfo.ini, sysset.ini) as the
// programs read them. A settings file that is there but cannot be read is
// never taken for one without settings: its defaults could be the very
// values it was written to change (sysset.ini turning off the built-in
// administrator). Such a file is shown as an error ("系统设置文件错误，请与技术
// 人员联系！文件：sysset.ini") and ends the program with code 1.
#include <string>

#include "platform/os/security_settings.h"

namespace vx {

// The value of `key` in `section` of the settings file `path`;
// `defaultValue` when the file or the key is absent.
std::string ReadSetting(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& defaultValue = std::string());

// The [security] settings of the program folder's sysset.ini.
SecuritySettings LoadSecuritySettings();

}  // namespace vx
