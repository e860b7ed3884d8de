/*
 * Appends one record per failure to the local error log, holding the login, the date-time text
 * from the local clock and the message, in the field order ErrorLogFields gives.
 */
#include "shared/error_log.h"

#include <filesystem>

#include "platform/os/program_folder.h"
#include "shared/date_text.h"
#include "shared/local_files.h"

namespace vx {

std::vector<RecordField> ErrorLogFields() {
  return {{"登录名", DataValue::Text, 0}, {"时间", DataValue::Text, 0}, {"信息", DataValue::Text, 0}};
}

std::string ErrorLogPath() { return ProgramPath("lib/errorlog.dat"); }

void AppendErrorLog(const std::string& message) {
  const std::string path = ErrorLogPath();
  std::error_code ec;
  // The table is never created here: when the installed file is missing, the record is dropped
  // without notice.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  std::string login = ReadUserInfoFile();
  Record record{{DataValue::Text, login},
                {DataValue::Text, DateTimeText(LocalDateTimeNow())},
                {DataValue::Text, message}};
  AppendRecord(path, std::nullopt, record);
}

}  // namespace vx
