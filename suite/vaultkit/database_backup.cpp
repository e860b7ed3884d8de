#include "suite/vaultkit/database_backup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "shared/sql_text.h"

namespace fs = std::filesystem;

namespace vx {

bool IsEmbeddedDatabase(const DatabaseRef& db) {
  return IsDatabaseOpen(db) && DatabaseDbms(db) == Dbms::SQLite;
}

std::string BackupFolder(const std::string& programFolder) {
  return programFolder + "/data/backup";
}

BackupResult BackupEmbeddedDatabase(DatabaseRef& db, const std::string& programFolder,
                                    const std::string& stamp) {
  BackupResult result;
  if (!IsEmbeddedDatabase(db)) {
    result.message = "服务器数据库请在服务器上用数据库自带的备份工具备份。";
    return result;
  }
  const std::string folder = BackupFolder(programFolder);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    result.message = "无法建立备份文件夹：" + folder;
    return result;
  }
  std::string file = folder + "/vx-" + stamp + ".db";
  // A name already taken gets a number; the checks never throw, since a
  // button's click runs this.
  for (int n = 2; fs::exists(file, error); ++n)
    file = folder + "/vx-" + stamp + "-" + std::to_string(n) + ".db";
  // The engine writes a consistent copy itself, also while the database is in
  // use; copying the file could catch a write half done.
  const ExecResult run = RunNativeStatement(db, "vacuum into " + Quote(file));
  if (!run.ok) {
    result.message = "备份失败：" + run.message;
    fs::remove(file, error);
    return result;
  }
  result.ok = true;
  result.file = file;
  return result;
}

std::vector<std::string> ListBackups(const std::string& programFolder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(BackupFolder(programFolder), error))
    if (entry.is_regular_file(error) && entry.path().extension() == ".db")
      files.push_back(entry.path().filename().string());
  std::sort(files.rbegin(), files.rend());
  return files;
}

}  // namespace vx
