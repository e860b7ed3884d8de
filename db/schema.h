#pragma once
// The database schema of db/schema.txt and the statements that make it on
// each engine. The one description keeps the engines from drifting apart.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/column_sizes.h"
#include "platform/odbc/database_ref.h"
#include "platform/odbc/dialect.h"

namespace vx {

enum class ColumnType { Text, Memo, Int, Money, Price };

// The characters a text column holds on every engine (the server engines
// enforce it; the windows keep SQLite to it too).
inline constexpr int kTextColumnLength = kTextColumnChars;

struct SchemaColumn {
  std::string name;
  ColumnType type = ColumnType::Text;
};

struct SchemaTable {
  std::string name;
  std::vector<SchemaColumn> columns;  // without the key "ID"
  std::vector<std::string> indexes;   // indexed column names
  // Keys no two rows may share, each its column names in order.
  std::vector<std::vector<std::string>> uniqueKeys;
};

// The text of db/schema.txt as compiled in.
std::string_view SchemaText();

// The tables of a schema description; `error` names the first bad line (and
// the result is empty) when the text does not parse.
std::vector<SchemaTable> ParseSchema(std::string_view text, std::string* error = nullptr);

// The compiled-in schema, parsed once.
const std::vector<SchemaTable>& Schema();

// The characters the column `column` of `table` holds: kTextColumnLength for
// a text column, 0 (no limit of its own) for any other type and for a table
// or column the schema does not describe.
int TextColumnLimit(const std::string& table, const std::string& column);

// CREATE TABLE / CREATE [UNIQUE] INDEX statements for `dbms` (SQLite for
// Unknown), each creating only what is missing, in the engine's own dialect.
std::vector<std::string> SchemaStatements(const std::vector<SchemaTable>& tables, Dbms dbms);

// The statements that add to the open connection's `table` the columns of
// the schema it lacks (ALTER TABLE ... ADD COLUMN, each column defined as
// CREATE TABLE defines it); nullopt when the table could not be read
// (missing, or the database could not be reached).
std::optional<std::vector<std::string>> MissingColumnStatements(DatabaseRef& ref, const SchemaTable& table);

// Makes every table of the schema that is missing on the open connection,
// and adds to every table there the columns of the schema it lacks, keeping
// its rows. false with the driver's message in `error` at the first failure.
bool ApplySchema(DatabaseRef& ref, std::string* error = nullptr);

}  // namespace vx
