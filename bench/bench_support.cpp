/*
 * Gives the benchmarks their shared pieces: timing a callable in milliseconds on the steady clock,
 * medians, paired runs of a piece of work and its floor, the list of engines to measure, a fresh
 * engine folder and its connection string, a charge table filled by each engine's own SQL, and the
 * texts and rows of the printed table. InTurns times the two of each pair back to back and Pairs
 * keeps them in step by index, so medianRatio can divide pair by pair. MakeEngineFolder sets
 * VX_TEST_ENGINE to the engine before it constructs the folder.
 */
#include "bench/bench_support.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"

namespace vx::bench {

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes the values by copy, so sorting leaves the caller's vector as it was. Empty gives 0, and an
// even count averages the two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) /
// 2 = 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A value below 1, or one that is not a number (atoi gives 0), becomes 1: "7" gives 7 and "abc"
// gives 1.
int Repeats(int fallback) {
  const char* given = std::getenv("VX_BENCH_REPEATS");
  return given ? std::max(1, std::atoi(given)) : fallback;
}

// Only indexes present in both vectors count, and a pair whose floor is 0 or less is skipped
// rather than divided by: now {2, 6} with floor {1, 0} leaves the single ratio 2. With no ratio
// left, Median returns 0.
double Pairs::medianRatio() const {
  std::vector<double> ratios;
  for (size_t i = 0; i < now.size() && i < floor.size(); ++i)
    if (floor[i] > 0) ratios.push_back(now[i] / floor[i]);
  return Median(ratios);
}

// The warm-up rounds run both pieces untimed and discard their results.
Pairs InTurns(const std::function<void()>& work, const std::function<void()>& floor, int repeats, int warmups) {
  for (int i = 0; i < warmups; ++i) work(), floor();
  Pairs pairs;
  for (int i = 0; i < repeats; ++i) {
    // The work's time is held in a variable first so that the work always runs before its floor;
    // the order in which the arguments of add are evaluated is unspecified.
    const double w = Milliseconds(work);
    pairs.add(w, Milliseconds(floor));
  }
  return pairs;
}

// The servers' settings are only probed for here and then discarded. VX_BENCH_ENGINES is wrapped
// in commas and each engine is looked for as ",name,", so "postgresql,mariadb" keeps exactly those
// two and drops SQLite, and a partial name such as "maria" matches nothing.
std::vector<std::string> Engines() {
  std::vector<std::string> engines{"sqlite"};
  test::ServerSettings unused;
  for (const char* server : {"postgresql", "mariadb"})
    if (test::ServerFromEnvironment(server, unused)) engines.push_back(server);
  if (const char* only = std::getenv("VX_BENCH_ENGINES")) {
    const std::string wanted = std::string(",") + only + ",";
    std::erase_if(engines, [&](const std::string& e) { return wanted.find("," + e + ",") == std::string::npos; });
  }
  return engines;
}

std::string EngineTitle(const std::string& engine) {
  if (engine == "postgresql") return "PostgreSQL";
  if (engine == "mariadb") return "MariaDB";
  // Any name other than the two servers is titled SQLite.
  return "SQLite";
}

std::unique_ptr<test::EngineFolder> MakeEngineFolder(const std::string& engine) {
  ::setenv("VX_TEST_ENGINE", engine.c_str(), 1);
  auto folder = std::make_unique<test::EngineFolder>();
  // A non-empty skip reason means the folder cannot be used; the reason is printed and the folder
  // is destroyed on return.
  if (!folder->skipReason().empty()) {
    std::fprintf(stderr, "%s: %s\n", EngineTitle(engine).c_str(), folder->skipReason().c_str());
    return nullptr;
  }
  return folder;
}

std::string FolderConnectionString(const test::EngineFolder& folder) {
  // For every engine other than the two servers, the string is the settings' database field as it
  // stands.
  if (folder.engine() != "postgresql" && folder.engine() != "mariadb") return folder.settings().database;
  return test::ServerConnectionString(folder.engine(), folder.settings());
}

namespace {

bool Run(DatabaseRef& db, const std::string& nativeSql) {
  ExecResult r = RunNativeStatement(db, nativeSql);
  if (!r.ok) std::fprintf(stderr, "failed: %s\n%s\n", nativeSql.c_str(), r.message.c_str());
  return r.ok;
}

}  // namespace

bool MakeChargeTable(DatabaseRef& db, const std::string& name, long long rows) {
  QueryResult have = RunQuery(db, "select count(*) from " + name);
  // An existing table is kept only when its count succeeds and equals `rows` exactly; a missing
  // table or any other count drops and rebuilds it.
  if (!have.unreachable() && have.ok() && have.rowCount() == 1 && std::atoll(have.text(size_t{0}).c_str()) == rows) return true;
  Progress("making " + name + " with " + std::to_string(rows) + " rows");
  Run(db, "drop table if exists " + name);
  const std::string n = std::to_string(rows);
  switch (DatabaseDbms(db)) {
    case Dbms::PostgreSQL:
      // Each chain of && stops at the first failing statement and returns false. Row 1234 gets
      // 'XY234', the date '2024-11-3' (1 + 1234 % 12 = 11, 1 + 1234 % 28 = 3) and the amount 234 /
      // 10.0 = 23.4.
      return Run(db, "create table " + name +
                         " (\"ID\" integer primary key, \"收费类型\" text, \"收费项目\" text, "
                         "\"收费项目名称\" text, \"收费日期\" text, \"收费时间\" text, "
                         "\"金额\" numeric(14,2), \"状态\" text)") &&
             Run(db, "insert into " + name +
                         " select g, '西药费', 'XY' || (g % 500), '阿莫西林胶囊' || (g % 500), "
                         "'2024-' || (1 + g % 12) || '-' || (1 + g % 28), '08:30:00', "
                         "(g % 1000) / 10.0, '记' from generate_series(1, " + n + ") g") &&
             Run(db, "analyze " + name);
    // The generated x runs from 1 to 1,000,000, so `where x <= n` can trim it but never yield more
    // rows than that.
    case Dbms::MariaDB:
      // Ten digits crossed six times: the numbers 0 to 999999.
      return Run(db, "create table " + name +
                         " (`ID` integer primary key, `收费类型` text, `收费项目` text, "
                         "`收费项目名称` text, `收费日期` text, `收费时间` text, "
                         "`金额` decimal(14,2), `状态` text)") &&
             Run(db, "drop table if exists bench_digits") &&
             Run(db, "create table bench_digits (d integer)") &&
             Run(db, "insert into bench_digits values (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)") &&
             Run(db, "insert into " + name +
                         " select x, '西药费', concat('XY', x % 500), concat('阿莫西林胶囊', x % 500), "
                         "concat('2024-', 1 + x % 12, '-', 1 + x % 28), '08:30:00', (x % 1000) / 10.0, '记' "
                         "from (select 1 + a.d + 10*b.d + 100*c.d + 1000*d.d + 10000*e.d + 100000*f.d as x "
                         "from bench_digits a, bench_digits b, bench_digits c, bench_digits d, bench_digits e, "
                         "bench_digits f) g where x <= " + n) &&
             Run(db, "analyze table " + name);
    default:
      // The brackets quote names, the recursive counter stops at `n` through its limit, and 金额 is
      // stored as text here rather than a decimal.
      return Run(db, "create table " + name +
                         " ([ID] integer primary key, [收费类型] text, [收费项目] text, "
                         "[收费项目名称] text, [收费日期] text, [收费时间] text, [金额] text, "
                         "[状态] text)") &&
             Run(db, "with recursive g(x) as (select 1 union all select x + 1 from g limit " + n +
                         ") insert into " + name +
                         " select x, '西药费', 'XY' || (x % 500), '阿莫西林胶囊' || (x % 500), "
                         "'2024-' || (1 + x % 12) || '-' || (1 + x % 28), '08:30:00', "
                         "(x % 1000) / 10.0, '记' from g");
  }
}

long long PeakMemoryBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kilobytes, hence the factor 1024.
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

std::string Milli(double ms) {
  char text[64];
  // Precision falls as the value grows: 3.14159 gives "3.14 ms", 18.46 gives "18.5 ms" and 250.4
  // gives "250 ms".
  std::snprintf(text, sizeof text, ms < 10 ? "%.2f ms" : ms < 100 ? "%.1f ms" : "%.0f ms", ms);
  return text;
}

std::string Secs(double ms) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f s", ms / 1000);
  return text;
}

std::string Mebi(double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f MiB", bytes / (1024.0 * 1024.0));
  return text;
}

std::string Times(double ratio) {
  char text[64];
  // An infinite or NaN ratio prints a dash; below 10 it keeps two decimals (2 gives "2.00×"), else
  // none (12.6 gives "13×").
  if (!std::isfinite(ratio)) return "–";
  std::snprintf(text, sizeof text, ratio < 10 ? "%.2f×" : "%.0f×", ratio);
  return text;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  // The separator goes only between parts, so an empty list gives an empty text.
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

void PrintRow(const std::string& what, const std::string& now, const std::string& floor,
              const std::string& ratio) {
  std::printf("| %s | %s | %s | %s |\n", what.c_str(), now.c_str(), floor.c_str(), ratio.c_str());
  // Flushing each row makes it appear as soon as it is measured, even when standard output is a
  // pipe or file.
  std::fflush(stdout);
}

void Progress(const std::string& text) {
  std::fprintf(stderr, "bench: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace vx::bench
