#include "shared/list_loader.h"

#include <QFont>

#include <cctype>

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

std::string CountPerTitle(const std::vector<std::string>& titles) {
  std::string columns;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) columns += ",";
    columns += "count(case when [屏蔽字段名称]=" + Quote(titles[i]) + " then 1 end)";
  }
  return columns;
}

int ReadQuantityDecimals(DatabaseRef& db) {
  return QuantityDecimals(SelectFieldByKey(db, "system_setup", "设置", "项目", "重量小数位"));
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
  const QFont font(QStringLiteral("宋体"), 9, QFont::Normal);
  if (list.font() != font) list.setFont(font);
  list.clearRows();
  if (list.columnTitle(0) != "*")
    list.insertColumnAt(0, "*", 20);
  else
    list.setColumnWidth(0, 20);
}

void SkipRecords(DatabaseRef& /*db*/, QueryResult& result, long long count) {
  if (count <= 0) return;
  result.moveFirst();
  for (long long passed = 0; passed < count && !result.atEnd(); ++passed) result.moveNext();
}

int IsColumnHidden(DatabaseRef& db, const std::string& title) {
  const std::string login = ReadUserInfoFile();
  const std::string count = CountRecords(
      db, "system_col_limit", "[用户名]=" + Quote(login) + " and [屏蔽字段名称]=" + Quote(title));
  const long long n = ParseCount(count);
  return (n < 0 || n > 0) ? 1 : 0;
}

std::vector<bool> HiddenColumns(DatabaseRef& db, const std::string& loginName,
                                const std::vector<std::string>& titles) {
  std::vector<bool> hidden(titles.size(), true);
  if (titles.empty()) return hidden;
  QueryResult result = RunQuery(
      db, "select " + CountPerTitle(titles) + " from system_col_limit where [用户名]=" + Quote(loginName));
  if (!result.ok() || result.rowCount() != 1 || result.columns().size() != titles.size())
    return hidden;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const long long n = ParseCount(result.text(i));
    hidden[i] = n != 0;  // unreadable (-1) hides as well
  }
  return hidden;
}

namespace {

// The one statement that reads the decimals and one count per title.
std::string ListSettingsStatement(const std::string& loginName, const std::vector<std::string>& titles) {
  return "select (select [设置] from system_setup where [项目]='重量小数位' limit 1)," +
         CountPerTitle(titles) + " from system_col_limit where [用户名]=" + Quote(loginName);
}

bool TakeListSettings(const QueryResult& result, std::size_t titleCount, ListSettings& settings) {
  if (!result.ok() || result.rowCount() != 1 || result.columns().size() != titleCount + 1) return false;
  settings.quantityDecimals = QuantityDecimals(result.text(std::size_t{0}));
  settings.hidden.clear();
  for (std::size_t i = 0; i < titleCount; ++i)
    settings.hidden.push_back(ParseCount(result.text(i + 1)) != 0);  // unreadable hides too
  return true;
}

ListSettings ReadListSettingsApart(DatabaseRef& db, const std::string& loginName,
                                   const std::vector<std::string>& titles) {
  ListSettings settings;
  settings.quantityDecimals = ReadQuantityDecimals(db);
  settings.hidden = HiddenColumns(db, loginName, titles);
  return settings;
}

// The settings and the page's rows. Where the engine takes several statements
// in one request both travel together, saving a round trip to the server; a
// failure there falls back to reading them one by one, so that a missing
// settings table still shows the rows.
QueryResult ReadSettingsAndRows(DatabaseRef& db, const std::vector<std::string>& titles,
                                const std::string& statement, bool batchable, ListSettings& settings) {
  if (titles.empty()) {
    settings = ListSettings{ReadQuantityDecimals(db), {}};
    return RunQuery(db, statement);
  }
  const std::string loginName = ReadUserInfoFile();
  if (batchable && RunsQueriesInOneRequest(db)) {
    std::vector<QueryResult> results =
        RunQueries(db, {ListSettingsStatement(loginName, titles), statement});
    if (results.size() == 2 && results[1].ok() && TakeListSettings(results[0], titles.size(), settings))
      return std::move(results[1]);
  }
  settings = ReadListSettings(db, loginName, titles);
  return RunQuery(db, statement);
}

}  // namespace

ListSettings ReadListSettings(DatabaseRef& db, const std::string& loginName,
                              const std::vector<std::string>& titles) {
  ListSettings settings;
  if (!titles.empty() && HasLimitClause(DatabaseDbms(db)) &&
      TakeListSettings(RunQuery(db, ListSettingsStatement(loginName, titles)), titles.size(), settings))
    return settings;
  return ReadListSettingsApart(db, loginName, titles);
}

int FillListFromQuery(DatabaseRef& db, ListView& list, std::string& sql, int iconIndex) {
  list.setVisible(false);
  sql = WithDefaultOrder(sql);
  PrepareListView(list);
  list.setIconSet(ListIconSet());

  const int columns = list.columnCount();
  std::vector<std::string> titles;
  std::vector<ListCellRule> rules;
  for (int c = 1; c < columns; ++c) {
    titles.push_back(list.columnTitle(c));
    rules.push_back(ListCellRuleFor(titles.back(), list.columnAlignment(c) == ColumnAlignment::Right));
  }
  const PagingClause page = SplitPagingClause(sql);
  sql = page.statement;
  const std::optional<std::string> paged =
      page.present ? EnginePagedStatement(page.statement, DatabaseDbms(db), page.rowCount, page.offset)
                   : std::nullopt;
  // The decimals and the hidden columns are read before the rows (nothing the
  // fill does changes them). A statement that passed the paging check is one
  // plain statement, safe to send together with the settings.
  ListSettings settings;
  QueryResult result = ReadSettingsAndRows(db, titles, paged ? *paged : page.statement,
                                           paged || TakesTrailingLimit(page.statement), settings);
  if (!paged) SkipRecords(db, result, page.offset);

  std::vector<int> fields;
  for (const std::string& title : titles) fields.push_back(result.columnIndex(title));
  const int idField = result.columnIndex("ID");
  // A field shown once is moved out of the result instead of copied; one that
  // more columns show (or that is the ID) is copied until its last use.
  std::vector<bool> lastUse(titles.size(), false);
  for (std::size_t k = 0; k < titles.size(); ++k) {
    lastUse[k] = fields[k] >= 0 && fields[k] != idField;
    for (std::size_t later = k + 1; lastUse[k] && later < titles.size(); ++later)
      if (fields[later] == fields[k]) lastUse[k] = false;
  }

  // The rows are built first and handed to the list in one step.
  std::vector<ListRow> rows;
  long long n = 0;
  while (result.ok() && !result.atEnd()) {
    ++n;
    ListRow row;
    row.iconIndex = iconIndex;
    row.data = idField >= 0 ? IdValue(result.text(static_cast<std::size_t>(idField))) : 0;
    row.texts.reserve(static_cast<std::size_t>(columns));
    row.texts.push_back(std::to_string(n));
    for (std::size_t k = 0; k < titles.size(); ++k) {
      std::string value;
      if (fields[k] >= 0) {
        const auto field = static_cast<std::size_t>(fields[k]);
        value = lastUse[k] ? result.takeField(field).value_or(std::string()) : result.text(field);
      }
      row.texts.push_back(FormatListCell(rules[k], std::move(value), settings.quantityDecimals));
    }
    rows.push_back(std::move(row));
    if (page.rowCount > 0 && n >= page.rowCount) break;
    result.moveNext();
  }
  list.appendRows(std::move(rows));

  for (std::size_t k = 0; k < titles.size(); ++k) {
    if (!settings.hidden[k]) continue;
    for (int row = 0; row < list.rowCount(); ++row) list.blankCell(row, static_cast<int>(k) + 1);
  }
  list.setVisible(true);
  return list.rowCount();
}

}  // namespace vx
