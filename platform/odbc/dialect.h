#pragma once
// The system writes every statement in one dialect: column names in square
// brackets, texts in single quotes, and the clock functions now(), curdate(),
// curtime() and sysdate(). Each connection adapts a statement to its engine
// just before it runs, so no code above this layer writes engine-specific SQL.
#include <string>
#include <string_view>

namespace vx {

enum class Dbms : int { Unknown = 0, SQLite = 1, PostgreSQL = 2, MariaDB = 3 };

// The engine named by SQLGetInfo(SQL_DBMS_NAME) ("SQLite", "PostgreSQL",
// "MariaDB", "MySQL"); anything else is Unknown and runs statements unchanged.
Dbms DbmsFromProductName(std::string_view productName);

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

}  // namespace vx
