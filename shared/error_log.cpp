#include "shared/error_log.h"

#include <ctime>
#include <filesystem>

#include "platform/os/program_folder.h"
#include "shared/date_text.h"
#include "shared/local_files.h"

namespace vx {
namespace {

DateTime LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

std::vector<RecordField> ErrorLogFields() {
  return {{"登录名", DataValue::Text, 0}, {"时间", DataValue::Text, 0}, {"信息", DataValue::Text, 0}};
}

std::string ErrorLogPath() { return ProgramPath("lib/errorlog.dat"); }

void AppendErrorLog(const std::string& message) {
  const std::string path = ErrorLogPath();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  std::string login = ReadUserInfoFile();
  Record record{{DataValue::Text, login},
                {DataValue::Text, DateTimeText(LocalNow())},
                {DataValue::Text, message}};
  AppendRecord(path, std::nullopt, record);
}

}  // namespace vx
