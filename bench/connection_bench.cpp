// A window's connection on every engine at hand: a freshly loaded module
// opens it as every window does (ConnectDatabase from lib/Connect.dat),
// against opening the same connection string directly (OpenDatabase).
// Prints one row of the table.
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/module/module_call.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/os/program_folder.h"
#include "shared/local_files.h"

namespace fs = std::filesystem;
using namespace vx::bench;

int main() {
  const fs::path bench = fs::canonical("/proc/self/exe").parent_path();
  std::vector<std::string> titles, now, floor, ratio;
  for (const std::string& engine : Engines()) {
    auto folder = MakeEngineFolder(engine);
    if (!folder) continue;
    fs::copy_file(bench / "bench_connect.so", folder->file("bench_connect.so"));
    Progress(EngineTitle(engine) + ": a window's connection");
    // The first connection writes the string that opened as value 1.
    int first = vx::CallModuleFunction(folder->path(), "bench_connect.so", "连接计时", 0, "", "", "");
    if (first < 0) {
      std::fprintf(stderr, "%s: the module's connection failed (%d)\n", EngineTitle(engine).c_str(), first);
      continue;
    }
    vx::ConnectionSettings settings;
    vx::ReadConnectionFile(&settings);
    const std::string connection = settings.lastConnectionString;
    Pairs pairs;
    const int repeats = Repeats(15);
    for (int i = 0; i < repeats + 2; ++i) {
      const int us = vx::CallModuleFunction(folder->path(), "bench_connect.so", "连接计时", 0, "", "", "");
      vx::DatabaseRef db;
      const double ms = Milliseconds([&] { vx::OpenDatabase(db, connection); });
      if (i < 2) continue;  // warming up
      pairs.add(us / 1000.0, ms);
    }
    titles.push_back(EngineTitle(engine));
    now.push_back(Milli(pairs.medianNow()));
    floor.push_back(Milli(pairs.medianFloor()));
    ratio.push_back(Times(pairs.medianRatio()));
  }
  PrintRow("one business window's connection (" + Joined(titles) + ")", Joined(now),
           "opening the same connection string: " + Joined(floor), Joined(ratio));
  return 0;
}
