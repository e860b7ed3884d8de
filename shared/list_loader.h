#pragma once
// The one loader of every multi-column list that shows database rows: runs the
// caller's query, keeps a default order, pages by a trailing LIMIT/OFFSET
// clause, writes one row per record (row number, icon, the record's ID as item
// data), formats cells by column title and blanks the columns the user may not
// see.
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_result.h"

namespace vx {

class ListView;

// Fills `list` with the rows of `sql` and returns the row count. `sql`
// receives the statement that ran: with the default order when one was added,
// without the paging clause. A failed query leaves the list empty (0); one
// that could not reach the database leaves the list as it was (unreachable),
// unless the connection went while the rows were coming (the list is empty
// then).
Answer<int> FillListFromQuery(DatabaseRef& db, ListView& list, std::string& sql, int iconIndex = 0);

// Applies the list font, removes every row and makes column 0 the "*" column
// of width 20 (inserting it when column 0 has another title).
void PrepareListView(ListView& list);

// Moves `result` past its first `count` records (from the first record; it
// stops at the end). Nothing moves for a count of 0 or less. The caller has
// asked `result` unreachable() first.
void SkipRecords(DatabaseRef& db, QueryResult& result, long long count);

// 1 when the signed-in user has a system_col_limit row for this column title;
// also 1 when that cannot be read, so a failed check never shows a column.
int IsColumnHidden(DatabaseRef& db, const std::string& title);

// The same test for several titles in one statement (one count per title,
// each compared by the server as in IsColumnHidden). Every title counts as
// hidden when the statement fails.
std::vector<bool> HiddenColumns(DatabaseRef& db, const std::string& loginName,
                                const std::vector<std::string>& titles);

// What a fill reads besides its rows: the quantity decimals and, per data
// column title, whether the signed-in user may not see it. On the engines
// that allow it both come from one statement (one round trip to a server);
// otherwise, and when that statement fails, from SelectFieldByKey and
// HiddenColumns.
struct ListSettings {
  int quantityDecimals = 0;
  std::vector<bool> hidden;
};
ListSettings ReadListSettings(DatabaseRef& db, const std::string& loginName,
                              const std::vector<std::string>& titles);

// The clause that lets the engine itself skip `offset` rows and stop after
// `rowCount`, appended to `statement`; nullopt when the engine or the
// statement's shape does not allow it, and the loader pages on the client.
// The rows are the same either way: the engine returns rows offset+1 to
// offset+rowCount of the statement's result.
std::optional<std::string> EnginePagedStatement(const std::string& statement, Dbms dbms,
                                                long long rowCount, long long offset);

}  // namespace vx
