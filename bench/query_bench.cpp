// Reads against a table of 1,000,000 charge rows on every engine at hand:
//  - a single-value read (SelectField) whose condition matches every row,
//    against the same read with "limit 1", with the memory the read adds;
//  - a list page of 100 rows at offset 0 filled by the list loader, against
//    a raw ODBC fetch of that page with the engine's own LIMIT/OFFSET; on
//    MariaDB, which takes one statement per request (the fill's settings and
//    its page are two round trips), also against that fetch plus one
//    minimal round trip.
// Prints two rows of the table. VX_BENCH_SQLITE names a SQLite file to keep
// (and reuse) the table between runs.
#include <sql.h>
#include <sqlext.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/list_view.h"
#include "shared/list_loader.h"
#include "shared/sql_operations.h"

namespace {

using namespace vx::bench;

constexpr long long kTableRows = 1000000;
constexpr int kPageRows = 100;
const char* const kTable = "bench_list_rows";

// The raw fetch: one statement, every field of every row read as text.
std::vector<long long> RawFetch(vx::DatabaseRef& db, const std::string& nativeSql) {
  std::vector<long long> ids;
  SQLHSTMT st = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(db.hdbc), &st);
  if (!SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)nativeSql.c_str(), SQL_NTS))) {
    std::fprintf(stderr, "raw fetch failed: %s\n", nativeSql.c_str());
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return ids;
  }
  SQLSMALLINT columns = 0;
  SQLNumResultCols(st, &columns);
  std::vector<std::string> row(static_cast<size_t>(columns));
  char buffer[512];
  while (SQL_SUCCEEDED(SQLFetch(st))) {
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      SQLLEN indicator = 0;
      SQLGetData(st, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
      row[static_cast<size_t>(c - 1)] = indicator == SQL_NULL_DATA ? std::string() : std::string(buffer);
    }
    ids.push_back(std::atoll(row[0].c_str()));
  }
  SQLCloseCursor(st);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return ids;
}

// One minimal request to the server and its answer: what a fill spends on
// a second round trip where the engine takes one statement per request. The
// statement is prepared once, so each run is one request (an unprepared one
// may cost the driver a request to prepare it as well).
class OneRoundTrip {
 public:
  explicit OneRoundTrip(vx::DatabaseRef& db) {
    SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(db.hdbc), &st_);
    if (!SQL_SUCCEEDED(SQLPrepare(st_, (SQLCHAR*)"select 1", SQL_NTS)))
      std::fprintf(stderr, "the round trip's statement cannot be prepared\n");
  }
  ~OneRoundTrip() { SQLFreeHandle(SQL_HANDLE_STMT, st_); }
  OneRoundTrip(const OneRoundTrip&) = delete;
  OneRoundTrip& operator=(const OneRoundTrip&) = delete;
  void run() {
    if (SQL_SUCCEEDED(SQLExecute(st_)))
      while (SQL_SUCCEEDED(SQLFetch(st_))) {
      }
    SQLCloseCursor(st_);
  }

 private:
  SQLHSTMT st_ = SQL_NULL_HSTMT;
};

// The peak resident memory since the last reset, in bytes (VmHWM); the reset
// makes the next peak start from the memory in use now.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
long long PeakSinceReset() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return 0;
}

struct Figures {
  double single = 0, singleFloor = 0, singleRatio = 0, singleMemory = 0;
  double page = 0, pageFloor = 0, pageRatio = 0;
  bool samePage = false;
  // MariaDB takes one statement per request: the fill's settings and its
  // page are two round trips. Its second floor is the raw page plus one
  // minimal round trip.
  bool twoTrips = false;
  double pageFloor2 = 0, pageRatio2 = 0;
};

bool Measure(const std::string& engine, Figures& out) {
  auto folder = MakeEngineFolder(engine);
  if (!folder) return false;
  vx::DatabaseRef db;
  std::string connection = FolderConnectionString(*folder);
  if (engine == "sqlite" && std::getenv("VX_BENCH_SQLITE"))
    connection = std::string("DRIVER={SQLite3};Database=") + std::getenv("VX_BENCH_SQLITE") + ";Timeout=5000;";
  if (!vx::OpenDatabase(db, connection)) {
    std::fprintf(stderr, "%s: cannot connect: %s\n", EngineTitle(engine).c_str(),
                 vx::LastDatabaseMessage(db).c_str());
    return false;
  }
  if (!MakeChargeTable(db, kTable, kTableRows)) return false;

  // The single-value read: every row matches its condition.
  Progress(EngineTitle(engine) + ": single-value read");
  const std::string condition = "[状态]='记'";
  const std::string limited = std::string("select * from ") + kTable + " where " + condition + " limit 1";
  std::string value;
  auto select = [&] { value = vx::SelectField(db, kTable, "收费项目", condition); };
  auto floor = [&] { vx::RunQuery(db, limited, 1); };
  // A read of seconds is timed a few times, apart from its floor: the memory
  // a buffering read leaves to be given back makes whatever runs next slower
  // for a while. A quick one runs in turns with its floor.
  const int repeats = Repeats(15);
  ResetPeakMemory();
  floor();
  const long long floorPeak = PeakSinceReset();
  ResetPeakMemory();
  const double first = Milliseconds(select);
  out.singleMemory = static_cast<double>(std::max(0LL, PeakSinceReset() - floorPeak));
  Pairs single;
  if (first > 50) {
    std::vector<double> floorTimes, selectTimes;
    for (int i = 0; i < repeats + 3; ++i) {
      const double ms = Milliseconds(floor);
      if (i >= 3) floorTimes.push_back(ms);
    }
    for (int i = 0; i < 3; ++i) selectTimes.push_back(Milliseconds(select));
    out.single = Median(selectTimes);
    out.singleFloor = Median(floorTimes);
    out.singleRatio = out.single / out.singleFloor;
  } else {
    single = InTurns(select, floor, repeats);
    out.single = single.medianNow();
    out.singleFloor = single.medianFloor();
    out.singleRatio = single.medianRatio();
  }
  if (value != "XY1") std::fprintf(stderr, "%s: the read gave \"%s\"\n", EngineTitle(engine).c_str(), value.c_str());

  // The list page.
  Progress(EngineTitle(engine) + ": list page");
  QWidget window;  // never shown: the list is filled as inside a window not yet on screen
  vx::ListView list(&window);
  const char* titles[] = {"收费类型", "收费项目", "收费项目名称", "收费日期", "收费时间", "金额", "状态"};
  for (const char* t : titles)
    list.appendColumn(t, 80, std::string(t) == "金额" ? vx::ColumnAlignment::Right : vx::ColumnAlignment::Left);
  for (long long offset : {0LL, 10000LL}) {
    const std::string paging = " limit " + std::to_string(kPageRows) + " offset " + std::to_string(offset);
    const std::string statement = std::string("select * from ") + kTable + " order by [ID]";
    const std::string native = vx::AdaptStatement(statement + paging, vx::DatabaseDbms(db));
    std::vector<long long> rawIds;
    const Pairs pairs = InTurns(
        [&] {
          std::string sql = statement + paging;
          vx::FillListFromQuery(db, list, sql);
        },
        [&] { rawIds = RawFetch(db, native); }, Repeats(15));
    const double loaderMs = pairs.medianNow(), rawMs = pairs.medianFloor();
    bool same = list.rowCount() == static_cast<int>(rawIds.size()) && !rawIds.empty();
    for (int r = 0; same && r < list.rowCount(); ++r) same = list.rowData(r) == rawIds[static_cast<size_t>(r)];
    std::fprintf(stderr, "  offset %lld: loader %.3f ms, raw %.3f ms, %.2fx, %d rows, %s the raw page\n", offset,
                 loaderMs, rawMs, pairs.medianRatio(), list.rowCount(), same ? "same as" : "DIFFERENT FROM");
    if (offset == 0) {
      out.page = loaderMs;
      out.pageFloor = rawMs;
      out.pageRatio = pairs.medianRatio();
      out.samePage = same;
      if (engine == "mariadb") {
        OneRoundTrip trip(db);
        const Pairs trips = InTurns(
            [&] {
              std::string sql = statement + paging;
              vx::FillListFromQuery(db, list, sql);
            },
            [&] {
              trip.run();
              rawIds = RawFetch(db, native);
            },
            Repeats(15));
        out.twoTrips = true;
        out.pageFloor2 = trips.medianFloor();
        out.pageRatio2 = trips.medianRatio();
        std::fprintf(stderr, "  offset 0: raw page + one round trip %.3f ms, loader %.2fx of it\n",
                     out.pageFloor2, out.pageRatio2);
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::vector<std::string> names;
  std::map<std::string, Figures> figures;
  for (const std::string& engine : Engines()) {
    Figures f;
    if (!Measure(engine, f)) continue;
    names.push_back(engine);
    figures[engine] = f;
  }
  std::vector<std::string> titles, now, floor, ratio, pageNow, pageFloor, pageRatio;
  for (const std::string& e : names) {
    const Figures& f = figures[e];
    titles.push_back(EngineTitle(e));
    now.push_back(Milli(f.single) + ", +" + Mebi(f.singleMemory));
    floor.push_back(Milli(f.singleFloor));
    ratio.push_back(Times(f.singleRatio));
    pageNow.push_back(Milli(f.page) + (f.samePage ? "" : " (rows differ!)"));
    pageFloor.push_back(Milli(f.pageFloor));
    pageRatio.push_back(Times(f.pageRatio));
  }
  PrintRow("single-value read whose condition matches 1M rows (" + Joined(titles) + ")", Joined(now),
           "the same read with `limit 1`: " + Joined(floor), Joined(ratio));
  std::string pageFloor2, pageRatio2;
  for (size_t i = 0; i < names.size(); ++i) {
    const Figures& f = figures[names[i]];
    if (!f.twoTrips) continue;
    pageFloor2 += "; " + titles[i] + " page + one round trip: " + Milli(f.pageFloor2);
    pageRatio2 += "; " + titles[i] + " " + Times(f.pageRatio2) + " of page + round trip";
  }
  PrintRow("list page, 100 rows at offset 0 of 1M (" + Joined(titles) + ")", Joined(pageNow),
           "raw ODBC fetch of that page: " + Joined(pageFloor) + pageFloor2, Joined(pageRatio) + pageRatio2);
  return 0;
}
