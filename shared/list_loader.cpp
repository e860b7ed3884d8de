#include "shared/list_loader.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <set>

#include "platform/odbc/odbc_connection.h"
#include "platform/ui/list_view.h"
#include "shared/list_rules.h"
#include "shared/local_files.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

namespace {

// The record's ID as a whole number: its leading integer digits, else 0.
long long IdValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (9223372036854775807LL - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// Moves a field's text into a cell. A long text's memory changes hands; a
// short one, held inside the string itself, is copied once, which costs less
// than a swap.
inline void TakeText(std::string& cell, std::string& field) {
  constexpr std::size_t kShortText = 15;
  if (field.size() <= kShortText)
    cell.assign(field);
  else
    cell.swap(field);
}

std::string CountPerTitle(const std::vector<std::string>& titles) {
  std::string columns;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) columns += ",";
    columns += "count(case when [屏蔽字段名称]=" + Quote(titles[i]) + " then 1 end)";
  }
  return columns;
}

// The setting unread (the database could not be reached) counts as none.
int ReadQuantityDecimals(DatabaseRef& db) {
  return QuantityDecimals(SelectFieldByKey(db, "system_setup", "设置", "项目", "重量小数位").valueOr(""));
}

// The font and the "*" column of PrepareListView, without removing the rows.
void PrepareListColumns(ListView& list) {
  // Kept by the list itself: a font kept in a static would be lost whenever
  // the library holding this code is freed, and must not outlive the
  // application.
  list.useFont(QStringLiteral("宋体"), 9);
  if (list.columnTitle(0) != "*")
    list.insertColumnAt(0, "*", 20);
  else if (list.columnWidth(0) != 20)
    list.setColumnWidth(0, 20);
}

}  // namespace

std::optional<std::string> EnginePagedStatement(const std::string& statement, Dbms dbms,
                                                long long rowCount, long long offset) {
  // Other kinds page on the client.
  if (!HasLimitClause(dbms)) return std::nullopt;
  // Without a row count the clause would need an engine-specific "no limit".
  if (rowCount <= 0 || offset < 0) return std::nullopt;
  if (!TakesTrailingLimit(statement)) return std::nullopt;
  return statement + " limit " + std::to_string(rowCount) + " offset " + std::to_string(offset);
}

void PrepareListView(ListView& list) {
  PrepareListColumns(list);
  list.clearRows();
}

void SkipRecords(DatabaseRef& /*db*/, QueryResult& result, long long count) {
  if (count <= 0) return;
  result.moveFirst();
  for (long long passed = 0; passed < count && !result.atEnd(); ++passed) result.moveNext();
}

int IsColumnHidden(DatabaseRef& db, const std::string& title) {
  const std::string login = ReadUserInfoFile();
  // Unread, for whatever reason, hides.
  const std::string count =
      CountRecords(db, "system_col_limit", "[用户名]=" + Quote(login) + " and [屏蔽字段名称]=" + Quote(title))
          .valueOr("");
  const long long n = ParseCount(count);
  return (n < 0 || n > 0) ? 1 : 0;
}

std::vector<bool> HiddenColumns(DatabaseRef& db, const std::string& loginName,
                                const std::vector<std::string>& titles) {
  std::vector<bool> hidden(titles.size(), true);
  if (titles.empty()) return hidden;
  QueryResult result = RunQuery(
      db, "select " + CountPerTitle(titles) + " from system_col_limit where [用户名]=" + Quote(loginName));
  if (result.unreachable() || !result.ok() || result.rowCount() != 1 ||
      result.columns().size() != titles.size())
    return hidden;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const long long n = ParseCount(result.text(i));
    hidden[i] = n != 0;  // unreadable (-1) hides as well
  }
  return hidden;
}

namespace {

// What a fill reads besides its rows, in one statement prepared once per
// connection: the decimals row(s) marked 1, then the user's hidden column
// titles marked 2. The titles are compared here, exactly, as the server
// compares them (the schema's text columns compare byte for byte).
const char kListSettingsStatement[] =
    "select 1,[设置] from system_setup where [项目]='重量小数位' union all "
    "select 2,[屏蔽字段名称] from system_col_limit where [用户名]=?";

ListSettings ReadListSettingsApart(DatabaseRef& db, const std::string& loginName,
                                   const std::vector<std::string>& titles) {
  ListSettings settings;
  settings.quantityDecimals = ReadQuantityDecimals(db);
  settings.hidden = HiddenColumns(db, loginName, titles);
  return settings;
}

}  // namespace

namespace {

// The settings from the result of kListSettingsStatement; when it failed,
// read again one by one. Unread because the database could not be reached,
// every column is hidden (the rows cannot be read either).
ListSettings SettingsFrom(const QueryResult& result, DatabaseRef& db, const std::string& loginName,
                          const std::vector<std::string>& titles) {
  if (result.unreachable()) return ListSettings{0, std::vector<bool>(titles.size(), true)};
  if (!result.ok() || result.columns().size() != 2) return ReadListSettingsApart(db, loginName, titles);
  std::optional<std::string> decimals;
  std::set<std::string> hiddenTitles;
  for (std::size_t r = 0; r < result.rowCount(); ++r) {
    const std::vector<FieldValue>& row = result.row(r);
    if (!row[0] || !row[1]) continue;
    if (*row[0] == "1" && !decimals) decimals = *row[1];
    if (*row[0] == "2") hiddenTitles.insert(*row[1]);
  }
  ListSettings settings;
  settings.quantityDecimals = QuantityDecimals(decimals.value_or(std::string()));
  for (const std::string& title : titles) settings.hidden.push_back(hiddenTitles.count(title) > 0);
  return settings;
}

}  // namespace

ListSettings ReadListSettings(DatabaseRef& db, const std::string& loginName,
                              const std::vector<std::string>& titles) {
  return SettingsFrom(RunPreparedQuery(db, kListSettingsStatement, {loginName}), db, loginName, titles);
}

Answer<int> FillListFromQuery(DatabaseRef& db, ListView& list, std::string& sql, int iconIndex) {
  list.setVisible(false);
  sql = WithDefaultOrder(sql);
  // The rows go last, all at once, in place of the old ones.
  PrepareListColumns(list);
  list.setIconSet(ListIconSet());

  const int columns = list.columnCount();
  // What each data column does with its field; the fields are found once
  // the statement's column names are known.
  struct CellPlan {
    ListCellRule rule;
    bool format = false;  // most columns show their texts as read
    int field = -1;       // none: the cell stays empty
    // The field's last use: its text is moved into the cell; one that more
    // columns show (or that is the ID) is copied until its last use.
    bool take = false;
  };
  std::vector<std::string> titles;
  std::vector<CellPlan> plan;
  for (int c = 1; c < columns; ++c) {
    titles.push_back(list.columnTitle(c));
    CellPlan& cell = plan.emplace_back();
    cell.rule = ListCellRuleFor(titles.back(), list.columnAlignment(c) == ColumnAlignment::Right);
    cell.format = !cell.rule.leavesTextAsItIs();
  }
  const PagingClause page = SplitPagingClause(sql);
  sql = page.statement;
  const std::optional<std::string> paged =
      page.present ? EnginePagedStatement(page.statement, DatabaseDbms(db), page.rowCount, page.offset)
                   : std::nullopt;
  // The decimals and the hidden columns are read anew at every fill, before
  // the rows (nothing the fill does changes them), in the same request as the
  // rows where the engine allows.
  const std::string loginName = titles.empty() ? std::string() : ReadUserInfoFile();
  ListSettings settings;

  // The rows are read straight into the texts of the list's rows, as the
  // driver hands them over. The rows shown so far are written over: their
  // texts' memory goes to the new texts, so a page filled again allocates
  // next to nothing. They are taken once the database answers: a read that
  // cannot reach it leaves them as they are.
  std::vector<ListRow> rows;
  bool taken = false;
  int idField = -1;
  auto takeColumns = [&](std::vector<std::string>&& names) {
    rows = list.takeRows();
    if (page.rowCount > 0) rows.reserve(static_cast<std::size_t>(std::min(page.rowCount, 1000LL)));
    taken = true;
    idField = ColumnIndex(names, "ID");
    for (std::size_t k = 0; k < plan.size(); ++k) plan[k].field = ColumnIndex(names, titles[k]);
    for (std::size_t k = 0; k < plan.size(); ++k) {
      plan[k].take = plan[k].field >= 0 && plan[k].field != idField;
      for (std::size_t later = k + 1; plan[k].take && later < plan.size(); ++later)
        if (plan[later].field == plan[k].field) plan[k].take = false;
    }
  };
  bool anyHidden = false;
  std::size_t used = 0;
  const long long skip = paged ? 0 : std::max(0LL, page.offset);
  long long skipped = 0, n = 0;
  auto takeRow = [&](std::vector<FieldValue>& record) {
    if (skipped < skip) {
      ++skipped;
      return true;
    }
    ++n;
    if (used == rows.size()) rows.emplace_back();
    ListRow& row = rows[used++];
    row.iconIndex = iconIndex;
    row.data = 0;
    if (idField >= 0)
      if (const FieldValue& id = record[static_cast<std::size_t>(idField)]; id) row.data = IdValue(*id);
    row.texts.resize(static_cast<std::size_t>(columns));
    char number[24];
    row.texts[0].assign(number, std::to_chars(number, number + sizeof number, n).ptr);
    // Each field goes straight into its cell, and is formatted there.
    std::string* cell = row.texts.data() + 1;
    for (const CellPlan& p : plan) {
      std::string& text = *cell++;
      FieldValue* field = p.field >= 0 ? &record[static_cast<std::size_t>(p.field)] : nullptr;
      if (!field || !*field)
        text.clear();
      else if (p.take)
        TakeText(text, **field);
      else
        text = **field;
      if (p.format) FormatListCellInPlace(p.rule, text, settings.quantityDecimals);
    }
    // Hidden columns are blanked on screen only; the true value stays.
    row.blanked.clear();
    if (anyHidden) {
      row.blanked.assign(row.texts.size(), false);
      for (std::size_t k = 0; k < titles.size(); ++k) row.blanked[k + 1] = settings.hidden[k];
    }
    return !(page.rowCount > 0 && n >= page.rowCount);
  };
  // A list filled again with the same statement (a refresh, the next look at
  // the same page) runs it prepared where it runs apart from the settings.
  const QueryResult read = RunPreparedWithQuery(
      db, kListSettingsStatement, {loginName},
      [&](const QueryResult& settingsRead) {
        settings = SettingsFrom(settingsRead, db, loginName, titles);
        anyHidden = std::find(settings.hidden.begin(), settings.hidden.end(), true) != settings.hidden.end();
      },
      paged ? *paged : page.statement, takeColumns, takeRow);
  const bool unreachable = read.unreachable();
  if (unreachable || !read.ok()) used = 0;
  if (taken || !unreachable) {
    rows.resize(used);
    list.setRows(std::move(rows));
  }
  list.setVisible(true);
  if (unreachable) return Answer<int>::Unreachable();
  return list.rowCount();
}

}  // namespace vx
