// Reads against a table of 1,000,000 charge rows on every engine at hand:
//  - a single-value read (SelectField) whose condition matches every row,
//    against the same read with "limit 1" sent from a plain ODBC program
//    (the value read whole), with the memory the read adds;
//  - a list page of 100 rows filled by the list loader at offsets that change
//    from fill to fill (0 to 9,900, the same sequence for every figure), into
//    a new list each time (cold) and into one list refilled (warm), each
//    against a plain ODBC fetch of that page with the engine's own
//    LIMIT/OFFSET, every value read whole. MariaDB takes one statement per
//    request, so a fill there is two round trips (its settings, its page):
//    its second floor adds the settings statement the fill sends, prepared
//    once and run plainly;
//  - the same fills against a floor that does the fill's whole work without
//    our code: the requests the fill sent (its settings and its page), sent
//    again plainly, and the page's texts put into a plain Qt table view over
//    a model of texts (a new view set to the list's font and given the row
//    number column, for the cold fill; the same view refilled, for the warm).
// Prints three rows of the table. VX_BENCH_SQLITE names a SQLite file to keep
// (and reuse) the table between runs.
#include <sql.h>
#include <sqlext.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QTableView>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/list_view.h"
#include "shared/list_loader.h"
#include "shared/local_files.h"
#include "shared/sql_operations.h"

namespace {

using namespace vx::bench;

constexpr long long kTableRows = 1000000;
constexpr int kPageRows = 100;
const char* const kTable = "bench_list_rows";
// The columns a list of the charge rows shows.
const char* const kChargeTitles[] = {"收费类型", "收费项目", "收费项目名称", "收费日期", "收费时间", "金额", "状态"};

// The whole text of column `c` of the current row (SQLGetData in pieces
// until the driver has handed all of it over); empty for NULL.
std::string WholeValue(SQLHSTMT st, SQLUSMALLINT c) {
  std::string value;
  char buffer[256];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(st, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) break;
    const bool more = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer);
    value.append(buffer, more ? sizeof buffer - 1 : static_cast<size_t>(indicator));
    if (!more) break;
  }
  return value;
}

// Every row of the statement on `st` (executed), every value read whole;
// the IDs of the first column.
std::vector<long long> FetchAll(SQLHSTMT st) {
  std::vector<long long> ids;
  SQLSMALLINT columns = 0;
  SQLNumResultCols(st, &columns);
  std::vector<std::string> row(static_cast<size_t>(columns));
  while (SQL_SUCCEEDED(SQLFetch(st))) {
    for (SQLSMALLINT c = 1; c <= columns; ++c) row[static_cast<size_t>(c - 1)] = WholeValue(st, c);
    if (columns > 0) ids.push_back(std::atoll(row[0].c_str()));
  }
  SQLCloseCursor(st);
  return ids;
}

// Every row of every result of the statement on `st` (executed), each value
// read whole, with the row's number in front (as a list shows it); the rows
// of the last result that has any.
std::vector<std::vector<std::string>> FetchEveryResult(SQLHSTMT st) {
  std::vector<std::vector<std::string>> rows;
  do {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st, &columns);
    if (columns == 0) continue;
    std::vector<std::vector<std::string>> these;
    while (SQL_SUCCEEDED(SQLFetch(st))) {
      std::vector<std::string>& row = these.emplace_back();
      row.reserve(static_cast<size_t>(columns) + 1);
      row.push_back(std::to_string(these.size()));
      for (SQLSMALLINT c = 1; c <= columns; ++c) row.push_back(WholeValue(st, c));
    }
    if (!these.empty()) rows = std::move(these);
  } while (SQL_SUCCEEDED(SQLMoreResults(st)));
  SQLCloseCursor(st);
  return rows;
}

// `nativeSql` sent plainly on a statement handle of its own, what `fetch`
// reads of it returned (nothing when the engine refuses it).
template <class Fetch>
auto SendPlainly(vx::DatabaseRef& db, const std::string& nativeSql, Fetch fetch) {
  decltype(fetch(SQLHSTMT{})) read{};
  SQLHSTMT st = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(db.hdbc), &st);
  if (SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)nativeSql.c_str(), SQL_NTS)))
    read = fetch(st);
  else
    std::fprintf(stderr, "plain statement failed: %.200s\n", nativeSql.c_str());
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return read;
}

// One statement sent plainly: every value of every row read whole.
std::vector<long long> RawFetch(vx::DatabaseRef& db, const std::string& nativeSql) {
  return SendPlainly(db, nativeSql, FetchAll);
}

// The single value of the floor: the statement with "limit 1" sent plainly,
// its first row fetched and the field read whole.
std::string RawFirstValue(vx::DatabaseRef& db, const std::string& nativeSql, const std::string& field) {
  std::string value;
  SQLHSTMT st = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(db.hdbc), &st);
  if (SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)nativeSql.c_str(), SQL_NTS))) {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st, &columns);
    SQLUSMALLINT column = 0;
    for (SQLSMALLINT c = 1; c <= columns && column == 0; ++c) {
      SQLCHAR name[256];
      SQLSMALLINT length = 0;
      SQLColAttribute(st, static_cast<SQLUSMALLINT>(c), SQL_DESC_NAME, name, sizeof name, &length, nullptr);
      if (field == reinterpret_cast<const char*>(name)) column = static_cast<SQLUSMALLINT>(c);
    }
    if (column != 0 && SQL_SUCCEEDED(SQLFetch(st))) value = WholeValue(st, column);
    SQLCloseCursor(st);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return value;
}

// A statement with one text parameter, prepared once and run plainly, every
// value of its rows read whole.
class PreparedPlainly {
 public:
  PreparedPlainly(vx::DatabaseRef& db, const std::string& nativeSql, std::string parameter)
      : text_(nativeSql), parameter_(std::move(parameter)) {
    SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(db.hdbc), &st_);
    if (!SQL_SUCCEEDED(SQLPrepare(st_, (SQLCHAR*)nativeSql.c_str(), SQL_NTS)))
      std::fprintf(stderr, "cannot prepare: %s\n", nativeSql.c_str());
  }
  ~PreparedPlainly() { SQLFreeHandle(SQL_HANDLE_STMT, st_); }
  PreparedPlainly(const PreparedPlainly&) = delete;
  PreparedPlainly& operator=(const PreparedPlainly&) = delete;
  void run() {
    length_ = static_cast<SQLLEN>(parameter_.size());
    SQLBindParameter(st_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(1, parameter_.size()), 0,
                     parameter_.data(), length_, &length_);
    if (SQL_SUCCEEDED(SQLExecute(st_))) FetchAll(st_);
    SQLFreeStmt(st_, SQL_RESET_PARAMS);
  }
  const std::string& text() const { return text_; }

 private:
  SQLHSTMT st_ = SQL_NULL_HSTMT;
  std::string text_;
  std::string parameter_;
  SQLLEN length_ = 0;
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

// A page fill's figures against the raw page, on MariaDB against the raw
// page with the settings statement, and against the fill's whole work done
// plainly.
struct PageFigures {
  double fill = 0, floor = 0, ratio = 0;
  bool samePages = true;
  bool twoTrips = false;
  double floor2 = 0, ratio2 = 0;
  double plainFill = 0, plainRatio = 0;
};

struct Figures {
  double single = 0, singleFloor = 0, singleRatio = 0, singleMemory = 0;
  PageFigures cold, warm;
};

// A list with the columns of the charge rows, in a window never shown: the
// list is filled as inside a window not yet on screen.
struct ChargeList {
  QWidget window;
  vx::ListView list{&window};
  ChargeList() {
    for (const char* t : kChargeTitles)
      list.appendColumn(t, 80, std::string(t) == "金额" ? vx::ColumnAlignment::Right : vx::ColumnAlignment::Left);
  }
};

// A plain Qt list: a table view over a model of texts, with the titles and
// widths of ChargeList, in a window never shown.
class TextTableModel : public QAbstractTableModel {
 public:
  std::vector<QString> titles;
  std::vector<std::vector<std::string>> rows;
  int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows.size()); }
  int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(titles.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    const std::vector<std::string>& row = rows[static_cast<size_t>(index.row())];
    const size_t c = static_cast<size_t>(index.column());
    return c < row.size() ? QString::fromStdString(row[c]) : QString();
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount()) return {};
    return titles[static_cast<size_t>(section)];
  }
  void insertTitle(int at, const QString& title) {
    beginInsertColumns({}, at, at);
    titles.insert(titles.begin() + at, title);
    endInsertColumns();
  }
  void replaceRows(std::vector<std::vector<std::string>>&& newRows) {
    beginResetModel();
    rows = std::move(newRows);
    endResetModel();
  }
};

struct PlainList {
  QWidget window;
  QTableView view{&window};
  TextTableModel model;
  PlainList() {
    for (const char* t : kChargeTitles) model.titles.push_back(QString::fromUtf8(t));
    view.setModel(&model);
    for (int c = 0; c < model.columnCount(); ++c) view.setColumnWidth(c, 80);
  }
  // What a list does once, at its first fill: its font, the row number
  // column, and the polish every widget is given once before it is shown.
  void prepareFirstFill() {
    view.ensurePolished();
    view.setFont(QFont(QStringLiteral("宋体"), 9));
    model.insertTitle(0, QStringLiteral("*"));
    view.setColumnWidth(0, 20);
  }
};

// The fill's requests sent again plainly: the prepared settings statement
// run where it was sent apart, every other text sent as it was, every result
// read; the page's rows go into `list`.
void FillPlainly(vx::DatabaseRef& db, const std::vector<std::string>& sent, PreparedPlainly* settings,
                 PlainList& list) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& text : sent) {
    if (settings && text == settings->text()) {
      settings->run();
      continue;
    }
    rows = SendPlainly(db, text, FetchEveryResult);
  }
  list.model.replaceRows(std::move(rows));
}

// The offset of the i-th fill: pages 0 to 99 in a scattered order, so that
// no fill repeats the page before it.
long long OffsetOf(int i) { return static_cast<long long>((i * 37) % 100) * kPageRows; }

std::string PageStatement(long long offset) {
  return std::string("select * from ") + kTable + " order by [ID] limit " + std::to_string(kPageRows) + " offset " +
         std::to_string(offset);
}

// Times fills (`cold`: each into a new list, made untimed) against the raw
// fetch of the same page and against the same fill done plainly (into a new
// plain list when cold), in turns, each at a new offset. `settings` is the
// fill's settings statement where the engine runs it apart (prepared); with
// `settingsFloor`, also a floor of the raw page after that statement.
PageFigures TimePages(vx::DatabaseRef& db, bool cold, PreparedPlainly* settings, bool settingsFloor) {
  const int repeats = Repeats(15), warmups = 3;
  std::unique_ptr<ChargeList> kept = std::make_unique<ChargeList>();
  auto plainList = std::make_unique<PlainList>();
  plainList->prepareFirstFill();
  Pairs pairs, pairs2, plainPairs;
  PageFigures out;
  for (int i = 0; i < warmups + repeats; ++i) {
    const long long offset = OffsetOf(i);
    if (cold) kept = std::make_unique<ChargeList>();
    vx::ListView& list = kept->list;
    std::vector<std::string> sent;
    vx::SetStatementObserver([&](std::string_view text) { sent.emplace_back(text); });
    const double fillMs = Milliseconds([&] {
      std::string sql = PageStatement(offset);
      vx::FillListFromQuery(db, list, sql);
    });
    vx::SetStatementObserver(nullptr);
    if (cold) plainList = std::make_unique<PlainList>();
    const double plainMs = Milliseconds([&] {
      if (cold) plainList->prepareFirstFill();
      FillPlainly(db, sent, settings, *plainList);
    });
    if (plainList->model.rowCount() != list.rowCount()) out.samePages = false;
    const std::string native = vx::AdaptStatement(PageStatement(offset), vx::DatabaseDbms(db));
    std::vector<long long> rawIds;
    const double rawMs = Milliseconds([&] { rawIds = RawFetch(db, native); });
    double raw2Ms = 0;
    if (settingsFloor) raw2Ms = Milliseconds([&] {
        settings->run();
        RawFetch(db, native);
      });
    bool same = list.rowCount() == static_cast<int>(rawIds.size()) && !rawIds.empty();
    for (int r = 0; same && r < list.rowCount(); ++r) same = list.rowData(r) == rawIds[static_cast<size_t>(r)];
    out.samePages = out.samePages && same;
    if (i < warmups) continue;
    pairs.add(fillMs, rawMs);
    plainPairs.add(fillMs, plainMs);
    if (settingsFloor) pairs2.add(fillMs, raw2Ms);
  }
  out.fill = pairs.medianNow();
  out.floor = pairs.medianFloor();
  out.ratio = pairs.medianRatio();
  out.plainFill = plainPairs.medianFloor();
  out.plainRatio = plainPairs.medianRatio();
  if (settingsFloor) {
    out.twoTrips = true;
    out.floor2 = pairs2.medianFloor();
    out.ratio2 = pairs2.medianRatio();
  }
  return out;
}

// The settings statement a fill sends before its page where the engine
// takes one statement per request, as sent (with its "?").
std::string SettingsStatementSent(vx::DatabaseRef& db) {
  std::vector<std::string> sent;
  ChargeList probe;
  vx::SetStatementObserver([&](std::string_view text) { sent.emplace_back(text); });
  std::string sql = PageStatement(0);
  vx::FillListFromQuery(db, probe.list, sql);
  vx::SetStatementObserver(nullptr);
  return sent.size() == 2 ? sent[0] : std::string();
}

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
  const std::string limited =
      vx::AdaptStatement(std::string("select * from ") + kTable + " where " + condition + " limit 1",
                         vx::DatabaseDbms(db));
  std::string value, floorValue;
  auto select = [&] { value = vx::SelectField(db, kTable, "收费项目", condition).valueOr(""); };
  auto floor = [&] { floorValue = RawFirstValue(db, limited, "收费项目"); };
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
    const Pairs single = InTurns(select, floor, repeats);
    out.single = single.medianNow();
    out.singleFloor = single.medianFloor();
    out.singleRatio = single.medianRatio();
  }
  if (value != "XY1" || floorValue != "XY1")
    std::fprintf(stderr, "%s: the reads gave \"%s\" and \"%s\"\n", EngineTitle(engine).c_str(), value.c_str(),
                 floorValue.c_str());

  // The list pages.
  Progress(EngineTitle(engine) + ": list pages");
  std::unique_ptr<PreparedPlainly> settings;
  if (const std::string sent = SettingsStatementSent(db); !sent.empty())
    settings = std::make_unique<PreparedPlainly>(db, sent, vx::ReadUserInfoFile());
  else if (engine != "postgresql")  // which sends it with the page, in one request
    std::fprintf(stderr, "%s: the fill's settings statement was not seen\n", EngineTitle(engine).c_str());
  const bool settingsFloor = engine == "mariadb" && settings;
  out.cold = TimePages(db, true, settings.get(), settingsFloor);
  out.warm = TimePages(db, false, settings.get(), settingsFloor);
  for (const auto& [name, p] : {std::pair{"new list", &out.cold}, std::pair{"same list", &out.warm}}) {
    std::fprintf(stderr, "  %s: loader %.3f ms, raw %.3f ms, %.2fx", name, p->fill, p->floor, p->ratio);
    if (p->twoTrips) std::fprintf(stderr, "; settings + raw %.3f ms, %.2fx", p->floor2, p->ratio2);
    std::fprintf(stderr, "; done plainly %.3f ms, %.2fx", p->plainFill, p->plainRatio);
    std::fprintf(stderr, "; %s the raw pages\n", p->samePages ? "same as" : "DIFFERENT FROM");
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
  std::vector<std::string> titles, now, floor, ratio;
  for (const std::string& e : names) {
    const Figures& f = figures[e];
    titles.push_back(EngineTitle(e));
    now.push_back(Milli(f.single) + ", +" + Mebi(f.singleMemory));
    floor.push_back(Milli(f.singleFloor));
    ratio.push_back(Times(f.singleRatio));
  }
  PrintRow("single-value read whose condition matches 1M rows (" + Joined(titles) + ")", Joined(now),
           "the same read with `limit 1` from a plain ODBC program: " + Joined(floor), Joined(ratio));
  for (const auto& [what, pick] :
       {std::pair{"new list (cold)", &Figures::cold}, std::pair{"same list refilled (warm)", &Figures::warm}}) {
    std::vector<std::string> pageNow, pageFloor, pageRatio;
    std::string floor2, ratio2;
    for (size_t i = 0; i < names.size(); ++i) {
      const PageFigures& p = figures[names[i]].*pick;
      pageNow.push_back(Milli(p.fill) + (p.samePages ? "" : " (rows differ!)"));
      pageFloor.push_back(Milli(p.floor));
      pageRatio.push_back(Times(p.ratio));
      if (!p.twoTrips) continue;
      floor2 += "; " + titles[i] + " settings statement + page: " + Milli(p.floor2);
      ratio2 += "; " + titles[i] + " " + Times(p.ratio2) + " of settings + page";
    }
    PrintRow("list page, 100 rows at offsets 0–9,900 of 1M, " + std::string(what) + " (" + Joined(titles) + ")",
             Joined(pageNow), "plain ODBC fetch of that page: " + Joined(pageFloor) + floor2,
             Joined(pageRatio) + ratio2);
  }
  for (const auto& [what, pick] :
       {std::pair{"new list (cold)", &Figures::cold}, std::pair{"same list refilled (warm)", &Figures::warm}}) {
    std::vector<std::string> pageNow, plainFloor, plainRatio;
    for (const std::string& e : names) {
      const PageFigures& p = figures[e].*pick;
      pageNow.push_back(Milli(p.fill));
      plainFloor.push_back(Milli(p.plainFill));
      plainRatio.push_back(Times(p.plainRatio));
    }
    PrintRow("the same list page, " + std::string(what) + " (" + Joined(titles) + ")", Joined(pageNow),
             "the fill's requests sent again plainly, the page put into a plain Qt table view" +
                 std::string(what[0] == 'n' ? " (new, given the list's font and row number column)" : "") +
                 ": " + Joined(plainFloor),
             Joined(plainRatio));
  }
  return 0;
}
