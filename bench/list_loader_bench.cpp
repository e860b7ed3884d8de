// Measures the paged list loader against a raw ODBC fetch of the same page
// with the engine's own LIMIT/OFFSET, on a table of 1,000,000 rows: SQLite
// always, PostgreSQL when VX_BENCH_PG or VX_TEST_PG names a server
// ("server|port|database|user|password"). Prints the median times and their
// ratio; a page should cost the loader at most 1.5 times the raw fetch.
// VX_BENCH_BREAKDOWN=1 adds what the page query and the settings statement
// cost alone and together; VX_BENCH_REPEATS sets the number of timed runs (15).
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "db/schema.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "platform/ui/list_view.h"
#include "shared/list_loader.h"
#include "shared/local_files.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kTableRows = 1000000;
constexpr int kPageRows = 100;
int Repeats() {
  const char* given = std::getenv("VX_BENCH_REPEATS");
  return given ? std::max(1, std::atoi(given)) : 15;
}
const char* const kTable = "bench_list_rows";

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs `work` a few times to warm caches, then Repeats() times; the median.
double MedianMilliseconds(const std::function<void()>& work) {
  for (int i = 0; i < 3; ++i) work();
  std::vector<double> times;
  for (int i = 0, n = Repeats(); i < n; ++i) times.push_back(Milliseconds(work));
  return Median(times);
}

// The medians of two pieces of work run in turns, so that both see the same
// load of the machine.
std::pair<double, double> MedianMillisecondsInTurns(const std::function<void()>& a,
                                                    const std::function<void()>& b) {
  for (int i = 0; i < 3; ++i) a(), b();
  std::vector<double> timesA, timesB;
  for (int i = 0, n = Repeats(); i < n; ++i) {
    timesA.push_back(Milliseconds(a));
    timesB.push_back(Milliseconds(b));
  }
  return {Median(timesA), Median(timesB)};
}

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

bool Run(vx::DatabaseRef& db, const std::string& nativeSql) {
  vx::ExecResult r = vx::RunNativeStatement(db, nativeSql);
  if (!r.ok) std::fprintf(stderr, "failed: %s\n%s\n", nativeSql.c_str(), r.message.c_str());
  return r.ok;
}

// The table of charge lines the lists show, made once per database.
bool MakeTable(vx::DatabaseRef& db) {
  vx::QueryResult have = vx::RunQuery(db, std::string("select count(*) from ") + kTable);
  if (have.ok() && have.rowCount() == 1 && std::atoll(have.text(size_t{0}).c_str()) == kTableRows)
    return true;
  std::printf("  making %s with %lld rows ...\n", kTable, kTableRows);
  std::fflush(stdout);
  Run(db, std::string("drop table if exists ") + kTable);
  const vx::Dbms dbms = vx::DatabaseDbms(db);
  if (dbms == vx::Dbms::PostgreSQL) {
    return Run(db, std::string("create table ") + kTable +
                       " (\"ID\" integer primary key, \"收费类型\" text, \"收费项目\" text, "
                       "\"收费项目名称\" text, \"收费日期\" text, \"收费时间\" text, "
                       "\"金额\" numeric(14,2), \"状态\" text)") &&
           Run(db, std::string("insert into ") + kTable +
                       " select g, '西药费', 'XY' || (g % 500), '阿莫西林胶囊' || (g % 500), "
                       "'2024-' || (1 + g % 12) || '-' || (1 + g % 28), '08:30:00', "
                       "(g % 1000) / 10.0, '记' from generate_series(1, 1000000) g") &&
           Run(db, std::string("analyze ") + kTable);
  }
  return Run(db, std::string("create table ") + kTable +
                     " ([ID] integer primary key, [收费类型] text, [收费项目] text, "
                     "[收费项目名称] text, [收费日期] text, [收费时间] text, [金额] text, "
                     "[状态] text)") &&
         Run(db, std::string("with recursive g(x) as (select 1 union all select x + 1 from g "
                             "limit 1000000) insert into ") +
                     kTable +
                     " select x, '西药费', 'XY' || (x % 500), '阿莫西林胶囊' || (x % 500), "
                     "'2024-' || (1 + x % 12) || '-' || (1 + x % 28), '08:30:00', "
                     "(x % 1000) / 10.0, '记' from g");
}

// A program folder with the signed-in user's file, which the loader reads
// for the hidden columns.
std::string MakeProgramFolder() {
  char tmpl[] = "/tmp/vx_bench_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  fs::create_directories(dir + "/lib");
  vx::SetProgramFolder(dir);
  std::vector<vx::DataValue> user;
  for (const char* v : {"住院平台", "", "基准", "收费员", ""}) user.push_back({vx::DataValue::Text, v});
  vx::WriteProtectedValues(dir + "/lib/userinfo.dat", vx::LoadSecuritySettings().datafilePassword,
                           user, false);
  return dir;
}

void Measure(const char* engine, vx::DatabaseRef& db) {
  std::printf("%s\n", engine);
  std::string error;
  if (!vx::ApplySchema(db, &error)) {
    std::printf("  schema failed: %s\n", error.c_str());
    return;
  }
  if (!MakeTable(db)) return;

  QWidget window;  // never shown: the list is filled as inside a window not yet on screen
  vx::ListView list(&window);
  const char* titles[] = {"收费类型", "收费项目", "收费项目名称", "收费日期", "收费时间", "金额", "状态"};
  for (const char* t : titles)
    list.appendColumn(t, 80, std::string(t) == "金额" ? vx::ColumnAlignment::Right : vx::ColumnAlignment::Left);

  std::printf("  %-8s %12s %12s %8s  %s\n", "offset", "loader ms", "raw ms", "ratio", "rows");
  for (long long offset : {0LL, 10000LL}) {
    const std::string paging = " limit " + std::to_string(kPageRows) + " offset " + std::to_string(offset);
    const std::string statement = std::string("select * from ") + kTable + " order by [ID]";
    const std::string native = vx::AdaptStatement(statement + paging, vx::DatabaseDbms(db));

    std::vector<long long> rawIds;
    const auto [loaderMs, rawMs] = MedianMillisecondsInTurns(
        [&] {
          std::string sql = statement + paging;
          vx::FillListFromQuery(db, list, sql);
        },
        [&] { rawIds = RawFetch(db, native); });

    bool same = list.rowCount() == static_cast<int>(rawIds.size());
    for (int r = 0; same && r < list.rowCount(); ++r) same = list.rowData(r) == rawIds[static_cast<size_t>(r)];
    std::printf("  %-8lld %12.3f %12.3f %7.2fx  %d shown, %s the raw page\n", offset, loaderMs, rawMs,
                loaderMs / rawMs, list.rowCount(), same ? "same as" : "DIFFERENT FROM");
    if (std::getenv("VX_BENCH_BREAKDOWN")) {
      const std::string pagedSql = statement + paging;
      std::vector<std::string> titleList(std::begin(titles), std::end(titles));
      // The settings statement as the loader sends it: in the page's request
      // where the engine takes several statements, else on its own.
      std::string settingsSql = "select (select [设置] from system_setup where [项目]='重量小数位' limit 1)";
      for (const std::string& t : titleList)
        settingsSql += ",count(case when [屏蔽字段名称]='" + t + "' then 1 end)";
      settingsSql += " from system_col_limit where [用户名]='基准'";
      std::printf("    of which: page query %.3f, settings alone %.3f, settings and page as sent %.3f,"
                  " user file %.3f ms\n",
                  MedianMilliseconds([&] { vx::RunQuery(db, pagedSql); }),
                  MedianMilliseconds([&] { vx::ReadListSettings(db, "基准", titleList); }),
                  MedianMilliseconds([&] { vx::RunQueries(db, {settingsSql, pagedSql}); }),
                  MedianMilliseconds([&] { vx::ReadUserInfoFile(); }));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::string folder = MakeProgramFolder();

  // SQLite: the file named by VX_BENCH_SQLITE (kept, and reused when it holds
  // the table), else a file in the program folder that goes with it.
  const char* keep = std::getenv("VX_BENCH_SQLITE");
  const std::string sqliteFile = keep ? keep : folder + "/bench.db";
  {
    vx::DatabaseRef db;
    if (vx::OpenDatabase(db, "DRIVER={SQLite3};Database=" + sqliteFile + ";Timeout=5000;"))
      Measure("SQLite", db);
    else
      std::printf("SQLite: cannot open %s: %s\n", sqliteFile.c_str(), vx::LastDatabaseMessage(db).c_str());
  }

  const char* pg = std::getenv("VX_BENCH_PG");
  if (!pg) pg = std::getenv("VX_TEST_PG");
  if (pg) {
    std::vector<std::string> part;
    std::string text = pg;
    for (size_t start = 0;;) {
      size_t bar = text.find('|', start);
      part.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    part.resize(5);
    vx::DatabaseRef db;
    // The connection string of the PostgreSQL kind, as the system opens it.
    const std::string connection = "DRIVER={PostgreSQL ANSI};DATABASE=" + part[2] + ";SERVER=" + part[0] +
                                   ";PORT=" + part[1] + ";UID=" + part[3] + ";PWD=" + part[4] + ";";
    if (vx::OpenDatabase(db, connection))
      Measure("PostgreSQL", db);
    else
      std::printf("PostgreSQL: cannot connect: %s\n", vx::LastDatabaseMessage(db).c_str());
  } else {
    std::printf("PostgreSQL: skipped (set VX_BENCH_PG or VX_TEST_PG)\n");
  }
  vx::SetProgramFolder("");
  fs::remove_all(folder);
  return 0;
}
