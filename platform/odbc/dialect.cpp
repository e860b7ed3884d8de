/*
 * Rewrites statements of the system's one dialect for each engine and judges their shape.
 * AdaptStatement walks the text once: it copies single-quoted literals whole, turns bracketed
 * names into the engine's quoted names, and replaces clock calls from kClockFunctions where a word
 * starts. TakesTrailingLimit scans words and parenthesis depth to decide whether an appended limit
 * bounds the whole result. LimitedStatement combines it with HasLimitClause and WithoutClosing.
 * Case folding is ASCII only, always against words already in lower case.
 */
#include "platform/odbc/dialect.h"

#include <array>
#include <cctype>
#include <vector>

namespace vx {
namespace {

// Only A to Z fold; bytes of UTF-8 characters pass unchanged.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// `word` must be lower case, and `pos` at most text.size(); every caller here keeps `pos` within
// the text.
bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(text[pos + i]) != word[i]) return false;
  return true;
}

// Bytes from 0x80 count as word characters, so a UTF-8 name stays one word.
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         (static_cast<unsigned char>(c) >= 0x80);
}

struct ClockFunction {
  std::string_view call;  // lower case, with its argument list
  std::string_view sqlite;
  std::string_view postgresql;
};

// The server engines keep now(); PostgreSQL's text form carries fractions and a
// zone offset, which the date-time reader accepts. now(3) is the server's
// local date and time to the millisecond, read when the statement runs (also
// inside a transaction), as MariaDB writes it.
constexpr std::array<ClockFunction, 5> kClockFunctions{{
    {"now(3)", "strftime('%Y-%m-%d %H:%M:%f','now','localtime')",
     "cast(clock_timestamp() as timestamp(3))"},
    {"now()", "datetime('now','localtime')", "now()"},
    {"sysdate()", "datetime('now','localtime')", "localtimestamp(0)"},
    {"curdate()", "date('now','localtime')", "current_date"},
    {"curtime()", "time('now','localtime')", "localtime(0)"},
}};

// Only spaces and tabs are skipped; a line break inside a call makes it no match.
void SkipBlanks(std::string_view text, size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
}

// Length of "name ( args )" with optional blanks before and inside the
// parentheses when `text` at `pos` spells the call; 0 otherwise.
size_t MatchCall(std::string_view text, size_t pos, std::string_view call) {
  // The call is spelled "name(args)". For "now(3)": open is 3, name is "now", args is "3" (6 - 3 -
  // 2 = 1 character). For "now()", args is empty.
  const size_t open = call.find('(');
  std::string_view name = call.substr(0, open);
  std::string_view args = call.substr(open + 1, call.size() - open - 2);
  if (!StartsWithNoCase(text, pos, name)) return 0;
  size_t i = pos + name.size();
  SkipBlanks(text, i);
  if (i >= text.size() || text[i] != '(') return 0;
  ++i;
  SkipBlanks(text, i);
  if (!args.empty()) {
    if (!StartsWithNoCase(text, i, args)) return 0;
    i += args.size();
    SkipBlanks(text, i);
  }
  if (i >= text.size() || text[i] != ')') return 0;
  // For "NOW ( 3 )" at 0, the ")" stands at 8 and the length is 9, so the caller skips the whole
  // call.
  return i + 1 - pos;
}

}  // namespace

// For example, O'Brien becomes 'O''Brien'.
std::string Quote(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '\'';
  for (char c : value) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// The checks run in this order, so a name containing both "postgres" and "mysql" is PostgreSQL.
// MySQL names map to MariaDB.
Dbms DbmsFromProductName(std::string_view productName) {
  std::string lower;
  for (char c : productName) lower += AsciiLower(c);
  if (lower.find("sqlite") != std::string::npos) return Dbms::SQLite;
  if (lower.find("postgres") != std::string::npos) return Dbms::PostgreSQL;
  if (lower.find("mariadb") != std::string::npos || lower.find("mysql") != std::string::npos)
    return Dbms::MariaDB;
  return Dbms::Unknown;
}

std::string AdaptStatement(std::string_view sql, Dbms dbms) {
  // An Unknown engine gets the statement unchanged, brackets and clock calls included.
  if (dbms == Dbms::Unknown) return std::string(sql);
  std::string out;
  out.reserve(sql.size() + 16);
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\'') {
      // Copy the literal whole; a doubled quote stays inside it. An
      // unterminated literal runs to the end and is the engine's to refuse.
      size_t j = i + 1;
      // For 'it''s', the doubled quote is stepped over, and the loop ends just past the closing
      // quote.
      while (j < sql.size()) {
        if (sql[j] == '\'') {
          if (j + 1 < sql.size() && sql[j + 1] == '\'') {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      if (j > sql.size()) j = sql.size();
      out.append(sql.substr(i, j - i));
      i = j;
      continue;
    }
    // A "[" with no "]" after it falls through and is copied as an ordinary character.
    if (c == '[' && (dbms == Dbms::PostgreSQL || dbms == Dbms::MariaDB)) {
      size_t close = sql.find(']', i + 1);
      if (close != std::string_view::npos) {
        std::string_view name = sql.substr(i + 1, close - i - 1);
        char q = dbms == Dbms::PostgreSQL ? '"' : '`';
        out += q;
        for (char n : name) {
          if (n == q) out += q;  // a quote inside a name is doubled, never ends it
          out += n;
        }
        out += q;
        i = close + 1;
        continue;
      }
    }
    // Clock calls are replaced only where a word starts, so "mynow()" stays. MariaDB keeps every
    // clock call as written.
    if ((dbms == Dbms::SQLite || dbms == Dbms::PostgreSQL) && (i == 0 || !IsWordChar(sql[i - 1]))) {
      bool replaced = false;
      for (const auto& f : kClockFunctions) {
        size_t len = MatchCall(sql, i, f.call);
        if (len == 0) continue;
        out += dbms == Dbms::SQLite ? f.sqlite : f.postgresql;
        i += len;
        replaced = true;
        break;
      }
      if (replaced) continue;
    }
    out += c;
    ++i;
  }
  return out;
}

namespace {

// `lower` must already be lower case, and the sizes must match exactly.
bool EqualsNoCase(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(word[i]) != lower[i]) return false;
  return true;
}

}  // namespace

// "(select" and "  SELECT *" count as reads. "selected" does not, and neither does a statement
// that starts with "with".
bool ReadsOnly(std::string_view sql) {
  const size_t at = sql.find_first_not_of(" \t\r\n(");
  constexpr std::string_view kSelect = "select";
  if (at == std::string_view::npos || !StartsWithNoCase(sql, at, kSelect)) return false;
  const size_t after = at + kSelect.size();
  return after == sql.size() || !IsWordChar(sql[after]);
}

// One pass over the text. Quoted parts are skipped whole, and words are judged only at depth 0.
// The first top-level word must be select or with.
bool TakesTrailingLimit(std::string_view statement) {
  int depth = 0;
  bool first = true, refused = false;
  size_t wordStart = std::string_view::npos;
  // Looks at the word that ends before `end` when it stands at the top level.
  auto endWord = [&](size_t end) {
    if (wordStart == std::string_view::npos) return;
    const std::string_view word = statement.substr(wordStart, end - wordStart);
    wordStart = std::string_view::npos;
    if (depth != 0) return;
    if (first) {
      first = false;
      if (!EqualsNoCase(word, "select") && !EqualsNoCase(word, "with")) refused = true;
    }
    for (std::string_view clause : {"limit", "offset", "fetch", "for", "into", "lock", "procedure"})
      if (EqualsNoCase(word, clause)) refused = true;
  };
  for (std::size_t i = 0; i < statement.size() && !refused; ++i) {
    const char c = statement[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      endWord(i);
      const char close = c == '[' ? ']' : c;
      std::size_t j = i + 1;
      for (;; ++j) {
        // An unterminated quote or bracket refuses the statement.
        if (j >= statement.size()) return false;  // unterminated
        if (statement[j] == close) {
          if (close != ']' && j + 1 < statement.size() && statement[j + 1] == close) {
            ++j;  // a doubled quote inside the literal
            continue;
          }
          break;
        }
      }
      i = j;
      continue;
    }
    // A ";" anywhere outside quotes refuses, so a closing one must be taken off first
    // (LimitedStatement does this with WithoutClosing). A "#" refuses because it can start a
    // comment.
    if (c == ';' || c == '#') return false;
    if (c == '-' && i + 1 < statement.size() && statement[i + 1] == '-') return false;
    if (c == '/' && i + 1 < statement.size() && statement[i + 1] == '*') return false;
    if (IsWordChar(c)) {
      if (wordStart == std::string_view::npos) wordStart = i;
      continue;
    }
    endWord(i);
    if (c == '(') ++depth;
    // A ")" with no "(" before it refuses.
    if (c == ')' && --depth < 0) return false;
  }
  endWord(statement.size());
  // `first` still set means the statement held no word at all, as with an empty text.
  return !refused && !first && depth == 0;
}


bool HasLimitClause(Dbms dbms) {
  return dbms == Dbms::SQLite || dbms == Dbms::PostgreSQL || dbms == Dbms::MariaDB;
}

// For example, "select 1 ;\n" becomes "select 1". Any run of ";" and whitespace at the end goes.
std::string_view WithoutClosing(std::string_view statement) {
  while (!statement.empty() &&
         (statement.back() == ';' || std::isspace(static_cast<unsigned char>(statement.back()))))
    statement.remove_suffix(1);
  return statement;
}

// For example, "select a from t;" with rows 10 becomes "select a from t limit 10". A statement
// that already has a top-level limit gives nullopt.
std::optional<std::string> LimitedStatement(std::string_view statement, Dbms dbms, size_t rows) {
  if (!HasLimitClause(dbms)) return std::nullopt;
  const std::string_view body = WithoutClosing(statement);
  if (!TakesTrailingLimit(body)) return std::nullopt;
  return std::string(body) + " limit " + std::to_string(rows);
}

}  // namespace vx
