// Cost of the local data files: the first read of a protected file (key
// derivation), later reads of the same file (remembered key), the connection
// settings as the SQL layer reads them, and error-log appends.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "shared/local_files.h"
#include "shared/text_cipher.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

int main() {
  char tmpl[] = "/tmp/vx_datafile_bench_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  fs::create_directories(dir + "/lib");
  vx::SetProgramFolder(dir);
  const vx::SecuritySettings s = vx::LoadSecuritySettings();

  std::vector<vx::DataValue> values;
  for (const char* v : {"", "127.0.0.1", "DRIVER={SQLite3};Database=/opt/his/data/his.db;Timeout=5000;", "sa",
                        "secret", "5432", "4"})
    values.push_back({vx::DataValue::Text, *vx::EncryptText(v, s.cipherKey)});
  auto t0 = Clock::now();
  vx::WriteProtectedValues(dir + "/lib/Connect.dat", s.datafilePassword, values, false);
  auto t1 = Clock::now();
  std::printf("write Connect.dat (new salt, key derived): %8.3f ms\n", Ms(t0, t1));

  // The writer remembers the key it derived, so the file for the first read
  // is written by another process.
  if (pid_t child = fork(); child == 0) {
    vx::WriteProtectedValues(dir + "/lib/userinfo.dat", "another password", values, false);
    _exit(0);
  } else {
    waitpid(child, nullptr, 0);
  }
  std::vector<vx::DataValue> out;
  const std::vector<vx::DataValue::Kind> kinds(7, vx::DataValue::Text);
  t0 = Clock::now();
  vx::ReadProtectedValues(dir + "/lib/userinfo.dat", "another password", kinds, out);
  t1 = Clock::now();
  std::printf("first read of a file (key derived):         %8.3f ms\n", Ms(t0, t1));

  const int n = 2000;
  t0 = Clock::now();
  int ok = 0;
  for (int i = 0; i < n; ++i)
    ok += vx::ReadProtectedValues(dir + "/lib/Connect.dat", s.datafilePassword, kinds, out) == vx::DataFileStatus::Ok;
  t1 = Clock::now();
  if (ok != n) std::printf("(only %d of %d reads succeeded)\n", ok, n);
  std::printf("later read of the same file:                %8.3f ms\n", Ms(t0, t1) / n);

  vx::ConnectionSettings conn;
  t0 = Clock::now();
  for (int i = 0; i < n; ++i) vx::ReadConnectionFile(&conn);
  t1 = Clock::now();
  std::printf("ReadConnectionFile (settings, read, decipher): %6.3f ms\n", Ms(t0, t1) / n);

  const std::string log = dir + "/lib/errorlog.dat";
  vx::CreateRecordTable(log, {{"登录名", vx::DataValue::Text, 0}, {"时间", vx::DataValue::Text, 0},
                              {"信息", vx::DataValue::Text, 0}},
                        std::nullopt);
  const int appends = 200;
  t0 = Clock::now();
  for (int i = 0; i < appends; ++i)
    vx::AppendRecord(log, std::nullopt, {{vx::DataValue::Text, "admin"}, {vx::DataValue::Text, "2026-12-12 10:00:00"},
                                         {vx::DataValue::Text, "对数据表x保存数据记录时操作错误！保存数据"}});
  t1 = Clock::now();
  std::printf("error-log append (flushed to disk), %d rows: %8.3f ms each\n", appends, Ms(t0, t1) / appends);

  fs::remove_all(dir);
  return 0;
}
