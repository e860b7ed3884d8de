#pragma once
// The system writes every statement in one dialect: column names in square
// brackets, texts in single quotes, and the clock functions now(), curdate(),
// curtime() and sysdate(). Each connection adapts a statement to its engine
// just before it runs, so no code above this layer writes engine-specific SQL.
#include <optional>
#include <string>
#include <string_view>

namespace vx {

enum class Dbms : int { Unknown = 0, SQLite = 1, PostgreSQL = 2, MariaDB = 3 };

// The engine named by SQLGetInfo(SQL_DBMS_NAME) ("SQLite", "PostgreSQL",
// "MariaDB", "MySQL"); anything else is Unknown and runs statements unchanged.
Dbms DbmsFromProductName(std::string_view productName);

// The value as an SQL text literal: enclosed in single quotes, every single
// quote inside doubled. Nothing else is special on any engine the system runs
// on (MariaDB sessions run with NO_BACKSLASH_ESCAPES, PostgreSQL sessions
// with standard_conforming_strings). Every value that goes into a statement
// goes through it.
std::string Quote(std::string_view value);

// Rewrites a statement of the system's dialect for `dbms`:
//   [name]  -> "name" (PostgreSQL), `name` (MariaDB); SQLite and Unknown keep
//              brackets, which they understand.
//   now(), sysdate(), curdate(), curtime() -> the local clock forms of SQLite;
//              curdate()/curtime()/sysdate() -> standard forms on PostgreSQL.
//   now(3)  -> the local date and time to the millisecond ("2024-03-05
//              10:00:00.123") on every engine.
// Nothing inside a single-quoted literal is touched ('' is a quote inside it).
// On MariaDB a backslash in a literal is an ordinary character because the
// session runs with NO_BACKSLASH_ESCAPES.
std::string AdaptStatement(std::string_view sql, Dbms dbms);

// `statement` without its closing ";" and the blanks around it at the end.
std::string_view WithoutClosing(std::string_view statement);

// The engines whose dialect ends a query with "limit N [offset M]".
bool HasLimitClause(Dbms dbms);

// True when a LIMIT/OFFSET clause appended to `statement` (of the system's
// dialect) bounds its whole result: a single SELECT (or WITH) statement, no
// comment or statement separator that could swallow or split the clause, and
// no clause at the top level that such a clause may not follow (its own
// limit or offset, fetch, for, into, lock, procedure).
bool TakesTrailingLimit(std::string_view statement);

// Whether `sql` only reads, as a statement sent again after a lost
// connection is judged: its first word (after blanks and opening
// parentheses) is "select".
bool ReadsOnly(std::string_view sql);

// `statement` asking the engine for no more than `rows` rows: its closing ";"
// and blanks taken off and " limit " + rows appended, where the engine and the
// statement's shape allow it (the rows that come back are the first `rows` of
// the statement's result); nullopt otherwise.
std::optional<std::string> LimitedStatement(std::string_view statement, Dbms dbms, size_t rows);

}  // namespace vx
