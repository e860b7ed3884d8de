/*
 * Turns the compiled-in schema text into table descriptions, and those into engine-specific
 * statements that create or extend the database. ParseSchema reads the text line by line into
 * SchemaTable values, and Schema caches one parse of SchemaText. SchemaStatements renders CREATE
 * TABLE and CREATE INDEX text for an engine through ColumnDefinition and QuoteName. ApplySchema
 * runs those statements, then asks MissingColumnStatements for ALTER TABLE statements for the
 * columns an older table lacks. Both paths use ColumnDefinition, so a column added later is
 * defined exactly as a fresh table would define it.
 */
#include "db/schema.h"

#include <sstream>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"

namespace vx {
namespace {

// Strips spaces, tabs and carriage returns at both ends, so a line ending in "\r\n" parses like
// one ending in "\n"; an all-blank line gives "" and the parser skips it.
std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// Only lower-case ASCII letters, digits and "_" pass, which lets SchemaStatements write table
// names unquoted in CREATE TABLE and in index names.
bool IsPlainTableName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// For any other word it returns false and leaves `type` unchanged; the parser then reports the
// word as an unknown type.
bool ParseType(const std::string& word, ColumnType& type) {
  if (word == "text") type = ColumnType::Text;
  else if (word == "memo") type = ColumnType::Memo;
  else if (word == "int") type = ColumnType::Int;
  else if (word == "money") type = ColumnType::Money;
  else if (word == "price") type = ColumnType::Price;
  else return false;
  return true;
}

// MariaDB takes backticks and every other engine double quotes; the name itself goes in as it is.
std::string QuoteName(const std::string& name, Dbms dbms) {
  return dbms == Dbms::MariaDB ? "`" + name + "`" : "\"" + name + "\"";
}

// Example: a Memo column "notes" on MariaDB becomes `notes` LONGTEXT NOT NULL DEFAULT ''. Every
// type gets a NOT NULL default, which is what lets ALTER TABLE ... ADD COLUMN fill the rows a
// table already has.
std::string ColumnDefinition(const SchemaColumn& c, Dbms dbms) {
  std::string type;
  switch (c.type) {
    case ColumnType::Text:
      type = dbms == Dbms::PostgreSQL || dbms == Dbms::MariaDB
                 ? "VARCHAR(" + std::to_string(kTextColumnLength) + ") NOT NULL DEFAULT ''"
                 : std::string("TEXT NOT NULL DEFAULT ''");
      break;
    case ColumnType::Memo:
      type = dbms == Dbms::MariaDB ? "LONGTEXT NOT NULL DEFAULT ''" : "TEXT NOT NULL DEFAULT ''";
      break;
    case ColumnType::Int:
      type = dbms == Dbms::MariaDB ? "INT NOT NULL DEFAULT 0" : "INTEGER NOT NULL DEFAULT 0";
      break;
    case ColumnType::Money:
    case ColumnType::Price: {
      // SQLite keeps the text as written (its sums and quotients read texts as
      // numbers); the server engines need a number to sum and divide.
      const std::string size = std::to_string(kAmountDigits) + "," +
                               std::to_string(c.type == ColumnType::Money ? kAmountPlaces : 4);
      if (dbms == Dbms::PostgreSQL)
        type = "NUMERIC(" + size + ") NOT NULL DEFAULT 0";
      else if (dbms == Dbms::MariaDB)
        type = "DECIMAL(" + size + ") NOT NULL DEFAULT 0";
      else
        type = "TEXT NOT NULL DEFAULT '0'";
      break;
    }
  }
  return QuoteName(c.name, dbms) + " " + type;
}

}  // namespace

// Every line that is not blank and does not start with "#" must hold exactly two words. "table
// name" opens a table, "index column" and "unique col1,col2" refer to columns already listed in
// the current table, and "name type" adds a column. Example: "table orders", "cost price", "index
// cost" gives one table with one Price column, whose index SchemaStatements names ix_orders_1. The
// first bad line ends the parse with an empty result, never a partial schema.
std::vector<SchemaTable> ParseSchema(std::string_view text, std::string* error) {
  std::vector<SchemaTable> tables;
  std::istringstream in{std::string(text)};
  std::string raw;
  // Counts every line read, blank and "#" lines included, so the number in the error matches the
  // line in the text.
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::vector<SchemaTable>{};
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first, second, extra;
    // Reading a third word catches lines with too many words; a line with one word leaves `second`
    // empty.
    words >> first >> second >> extra;
    if (second.empty() || !extra.empty()) return fail("expected two words: " + line);
    if (first == "table") {
      if (!IsPlainTableName(second)) return fail("table names are lower-case ASCII: " + second);
      for (const auto& t : tables)
        if (t.name == second) return fail("table defined twice: " + second);
      tables.push_back({second, {}, {}, {}});
      continue;
    }
    // Every line but "table" belongs to the most recent table, so a column line before any table
    // line has nowhere to go.
    if (tables.empty()) return fail("column outside a table: " + line);
    SchemaTable& table = tables.back();
    // Index and unique lines may only name columns listed above them in the same table. "ID" never
    // enters `columns`, so it can't be named here.
    auto known = [&](const std::string& column) {
      for (const auto& c : table.columns)
        if (c.name == column) return true;
      return false;
    };
    if (first == "index") {
      if (!known(second)) return fail("index on an unknown column: " + second);
      table.indexes.push_back(second);
      continue;
    }
    if (first == "unique") {
      std::vector<std::string> key;
      std::istringstream columns(second);
      // The second word is split at commas and kept in order, e.g. "a,b" gives the key {a, b}.
      for (std::string column; std::getline(columns, column, ',');) {
        if (!known(column)) return fail("unique key on an unknown column: " + column);
        key.push_back(column);
      }
      table.uniqueKeys.push_back(std::move(key));
      continue;
    }
    ColumnType type;
    if (!ParseType(second, type)) return fail("unknown type: " + second);
    // Checked after the type, so "ID int" fails here; SchemaStatements gives every table its own
    // ID key.
    if (first == "ID") return fail("ID is every table's own key");
    for (const auto& c : table.columns)
      if (c.name == first) return fail("column defined twice: " + first);
    table.columns.push_back({first, type});
  }
  // Cleared on success, so a reused error string keeps no message from an earlier parse.
  if (error) error->clear();
  return tables;
}

// Parsed only at the first call, through a function-local static. A text that fails to parse
// leaves the cache empty for the rest of the run, which ApplySchema checks for.
const std::vector<SchemaTable>& Schema() {
  static const std::vector<SchemaTable> schema = ParseSchema(SchemaText());
  return schema;
}

// Stops at the first table with the name, since ParseSchema rejects a table defined twice; a known
// table that lacks the column also gives 0.
int TextColumnLimit(const std::string& table, const std::string& column) {
  for (const SchemaTable& t : Schema()) {
    if (t.name != table) continue;
    for (const SchemaColumn& c : t.columns)
      if (c.name == column) return c.type == ColumnType::Text ? kTextColumnLength : 0;
    return 0;
  }
  return 0;
}

std::vector<std::string> SchemaStatements(const std::vector<SchemaTable>& tables, Dbms dbms) {
  std::vector<std::string> out;
  for (const SchemaTable& t : tables) {
    // The table name goes in unquoted, because IsPlainTableName has already limited it to
    // lower-case letters, digits and "_".
    std::string s = "CREATE TABLE IF NOT EXISTS " + t.name + " (\n  ";
    switch (dbms) {
      case Dbms::PostgreSQL:
        s += "\"ID\" INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        break;
      case Dbms::MariaDB:
        s += "`ID` INT NOT NULL AUTO_INCREMENT PRIMARY KEY";
        break;
      // Unknown and SQLite share this branch.
      default:
        s += "\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT";
        break;
    }
    for (const SchemaColumn& c : t.columns) s += ",\n  " + ColumnDefinition(c, dbms);
    s += "\n)";
    if (dbms == Dbms::MariaDB)
      s += " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin";
    out.push_back(s);
    // Indexes are numbered from 1 in schema order, so table "orders" with two index lines gets
    // ix_orders_1 and ix_orders_2. The name depends only on the table and the position, and IF NOT
    // EXISTS looks only at that name.
    for (size_t i = 0; i < t.indexes.size(); ++i) {
      out.push_back("CREATE INDEX IF NOT EXISTS ix_" + t.name + "_" + std::to_string(i + 1) +
                    " ON " + t.name + " (" + QuoteName(t.indexes[i], dbms) + ")");
    }
    for (size_t i = 0; i < t.uniqueKeys.size(); ++i) {
      std::string columns;
      for (const std::string& c : t.uniqueKeys[i])
        columns += (columns.empty() ? "" : ", ") + QuoteName(c, dbms);
      out.push_back("CREATE UNIQUE INDEX IF NOT EXISTS ux_" + t.name + "_" + std::to_string(i + 1) +
                    " ON " + t.name + " (" + columns + ")");
    }
  }
  return out;
}

// The query with "where 1=0" returns no rows but still reports the table's column names, which
// columnIndex searches. A failed query, as for a missing table, gives nullopt. An empty list means
// the table already has every column.
std::optional<std::vector<std::string>> MissingColumnStatements(DatabaseRef& ref, const SchemaTable& table) {
  const QueryResult probe = RunQuery(ref, "select * from " + table.name + " where 1=0", 1);
  if (probe.unreachable() || !probe.ok()) return std::nullopt;
  std::vector<std::string> out;
  for (const SchemaColumn& c : table.columns)
    if (probe.columnIndex(c.name) < 0)
      out.push_back("ALTER TABLE " + table.name + " ADD COLUMN " + ColumnDefinition(c, DatabaseDbms(ref)));
  return out;
}

// The CREATE statements run first, so every table exists before its columns are probed. The
// missing columns of each table are added after that. The first failing statement stops the run.
bool ApplySchema(DatabaseRef& ref, std::string* error) {
  if (Schema().empty()) {
    if (error) *error = "the compiled-in schema does not parse";
    return false;
  }
  // Stores the driver's message for a failed statement in `error` and returns whether the
  // statement succeeded.
  auto run = [&](const std::string& statement) {
    ExecResult r = RunNativeStatement(ref, statement);
    if (!r.ok && error) *error = r.message;
    return r.ok;
  };
  for (const std::string& statement : SchemaStatements(Schema(), DatabaseDbms(ref)))
    if (!run(statement)) return false;
  // A table made by an earlier schema gets the columns added since.
  for (const SchemaTable& table : Schema()) {
    const auto missing = MissingColumnStatements(ref, table);
    if (!missing) {
      if (error) *error = "the table " + table.name + " cannot be read: " + LastDatabaseMessage(ref);
      return false;
    }
    for (const std::string& statement : *missing)
      if (!run(statement)) return false;
  }
  return true;
}

}  // namespace vx
