#pragma once
// What the benchmarks share: medians of timed runs, the engines to run on
// (SQLite always, PostgreSQL and MariaDB when scripts/test-servers started
// them), the table of charge rows the read benchmarks page through, and the
// rows of the printed table ("| what | now | floor | ratio |"). Progress goes
// to standard error, the table to standard output.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/database_ref.h"
#include "tests/support/test_engine.h"

namespace vx::bench {

double Milliseconds(const std::function<void()>& work);
double Median(std::vector<double> values);

// VX_BENCH_REPEATS, else `fallback`.
int Repeats(int fallback);

// Timed pairs of a piece of work and its floor: the medians of each and the
// median of the ratios of the pairs. The two of a pair run one right after
// the other and see the same load of a shared machine; the ratio of each
// pair is the steadier figure where that load comes and goes.
struct Pairs {
  std::vector<double> now, floor;
  double medianNow() const { return Median(now); }
  double medianFloor() const { return Median(floor); }
  double medianRatio() const;
  void add(double nowMs, double floorMs) {
    now.push_back(nowMs);
    floor.push_back(floorMs);
  }
};

// The two pieces of work run in turns, `repeats` times after `warmups` rounds.
Pairs InTurns(const std::function<void()>& work, const std::function<void()>& floor, int repeats,
              int warmups = 3);

// "sqlite", then "postgresql" and "mariadb" where their server is known;
// VX_BENCH_ENGINES ("postgresql,mariadb") keeps only those named.
std::vector<std::string> Engines();
// "SQLite", "PostgreSQL", "MariaDB".
std::string EngineTitle(const std::string& engine);

// A program folder whose lib/Connect.dat names a fresh database of `engine`
// with the whole schema (it is the program folder while it lives); nullptr,
// with the reason on standard error, when it cannot be made.
std::unique_ptr<test::EngineFolder> MakeEngineFolder(const std::string& engine);

// The connection string the system opens for the folder's settings.
std::string FolderConnectionString(const test::EngineFolder& folder);

// A table `name` of `rows` charge lines (ID 1..rows, 状态 '记' in every row),
// made when the database does not hold it yet.
bool MakeChargeTable(DatabaseRef& db, const std::string& name, long long rows);

// The peak resident memory of this process so far, in bytes.
long long PeakMemoryBytes();

// Texts for the table.
std::string Milli(double ms);     // "0.31 ms", "18.5 ms"
std::string Secs(double ms);      // "2.57 s"
std::string Mebi(double bytes);   // "92 MiB"
std::string Times(double ratio);  // "2.0×"
std::string Joined(const std::vector<std::string>& parts, const char* separator = " / ");

void PrintRow(const std::string& what, const std::string& now, const std::string& floor,
              const std::string& ratio);
// Says on standard error what is being measured.
void Progress(const std::string& text);

}  // namespace vx::bench
