// Cost of the local data files: the keys (derived fast from a folder key,
// memory-hard from a password an operator chose), the first and later reads
// of a protected file, the settings and the connection file as every caller
// reads them, an unchanged setting written again, and error-log appends.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/datafile/file_key.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "shared/local_files.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Wall-clock milliseconds between two points of the steady clock.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  // Counts CPU time of the whole process, so the derivation's CPU can be set beside its wall time:
  // 1 s and 500,000,000 ns give 1500 ms.
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds of one call of `f`, the mean of `n`.
template <typename F>
double Each(int n, F f) {
  // Gives the mean over all calls, not a median: 2000 reads taking 40 ms in all give 0.02 ms.
  const auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) f();
  return Ms(t0, Clock::now()) / n;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/vx_datafile_bench_XXXXXX";
  // mkdtemp fills in the XXXXXX of `tmpl` in place; the folder becomes the program folder for
  // every call that follows.
  const std::string dir = mkdtemp(tmpl);
  fs::create_directories(dir + "/lib");
  vx::SetProgramFolder(dir);
  vx::IniWrite(dir + "/sysset.ini", "security", "datafile_password", vx::datafile::NewFolderKeySetting());
  // The security settings are loaded only after the new folder key has been written into
  // sysset.ini.
  const vx::SecuritySettings s = vx::LoadSecuritySettings();

  // The keys of a start's protected files: six files, each with its salt.
  const std::string salt = vx::datafile::RandomBytes(vx::datafile::kSaltSize);
  double cpu = CpuMs();
  auto t0 = Clock::now();
  // All six derivations share one salt, so each repeats the same work.
  for (int i = 0; i < 6; ++i)
    vx::datafile::FolderSecret(s.datafilePassword).fileKey(vx::datafile::kProfileFolderKey, salt);
  std::printf("keys of six files from the folder key:      %8.3f ms (%.3f ms CPU)\n", Ms(t0, Clock::now()),
              CpuMs() - cpu);
  cpu = CpuMs();
  t0 = Clock::now();
  // A single key is derived here, from the literal password, under the password kind.
  vx::datafile::FolderSecret("本院口令").fileKey(vx::datafile::kProfilePassword, salt);
  std::printf("one key from a password (memory-hard):      %8.3f ms (%.3f ms CPU)\n", Ms(t0, Clock::now()),
              CpuMs() - cpu);

  std::vector<vx::DataValue> values;
  for (const char* v :
       {"", "127.0.0.1", "DRIVER={SQLite3};Database=/opt/his/data/his.db;Timeout=5000;", "sa", "secret", "5432", "4"})
    values.push_back({vx::DataValue::Text, *vx::EncryptText(v, s.cipherKey)});
  const std::string connect = dir + "/lib/Connect.dat";
  t0 = Clock::now();
  vx::WriteProtectedValues(connect, s.datafilePassword, values, false);
  std::printf("write Connect.dat (a new file):             %8.3f ms\n", Ms(t0, Clock::now()));

  const std::vector<vx::DataValue::Kind> kinds(7, vx::DataValue::Text);
  std::vector<vx::DataValue> out;
  // Written untimed just before, so that the timed read below is this file's first read.
  vx::WriteProtectedValues(dir + "/lib/userinfo.dat", s.datafilePassword, values, false);
  t0 = Clock::now();
  vx::ReadProtectedValues(dir + "/lib/userinfo.dat", s.datafilePassword, kinds, out);
  std::printf("first read of a file:                       %8.3f ms\n", Ms(t0, Clock::now()));
  vx::WriteProtectedValues(dir + "/lib/chosen.dat", "本院口令", values, false);
  t0 = Clock::now();
  vx::ReadProtectedValues(dir + "/lib/chosen.dat", "本院口令", kinds, out);
  std::printf("first read of a file under a password:      %8.3f ms\n", Ms(t0, Clock::now()));

  const int n = 2000;
  // The same Connect.dat is read 2000 times, before and again after the pause below.
  auto read = [&] { vx::ReadProtectedValues(connect, s.datafilePassword, kinds, out); };
  std::printf("later read, the file written a moment ago:  %8.3f ms\n", Each(n, read));
  vx::ConnectionSettings conn;
  auto settings = [&] { vx::ReadConnectionFile(&conn); };
  std::printf("ReadConnectionFile, written a moment ago:   %8.3f ms\n", Each(n, settings));
  // Once the files' times are older than their grain, they vouch for them.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  std::printf("later read of the same file:                %8.3f ms\n", Each(n, read));
  std::printf("ReadConnectionFile (settings, read, decipher): %6.3f ms\n", Each(n, settings));
  std::printf("LoadSecuritySettings:                       %8.3f ms\n", Each(n, [] { vx::LoadSecuritySettings(); }));

  // Written once untimed, so each timed write below writes the value already stored.
  vx::IniWrite(dir + "/systeminfo.ini", "erpvexto", "conmain", "0");
  std::printf("an unchanged setting written again:         %8.3f ms\n",
              Each(200, [&] { vx::IniWrite(dir + "/systeminfo.ini", "erpvexto", "conmain", "0"); }));

  const std::string log = dir + "/lib/errorlog.dat";
  // The log has three text columns, and each timed append below adds one row of three texts.
  vx::CreateRecordTable(
      log, {{"登录名", vx::DataValue::Text, 0}, {"时间", vx::DataValue::Text, 0}, {"信息", vx::DataValue::Text, 0}},
      std::nullopt);
  const int appends = 200;
  std::printf("error-log append (flushed to disk), %d rows: %8.3f ms each\n", appends, Each(appends, [&] {
                vx::AppendRecord(log, std::nullopt,
                                 {{vx::DataValue::Text, "admin"},
                                  {vx::DataValue::Text, "2026-12-12 10:00:00"},
                                  {vx::DataValue::Text, "对数据表x保存数据记录时操作错误！保存数据"}});
              }));

  // Removes the temporary program folder and every file written into it.
  fs::remove_all(dir);
  return 0;
}
