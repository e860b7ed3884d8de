/*
 * Splits a script into statements and runs them as one unit, with a helper that rewrites bracket
 * or backtick names holding ";" as double-quoted names. SplitSqlScript walks the text once and
 * tracks whether it is inside quotes, so a ";" or a comment mark found there is kept as text.
 * RunSqlScript runs the split statements inside a transaction, which it opens only when the caller
 * has none open.
 */
#include "db/sql_script.h"

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"

namespace vx {
namespace {

bool IsBlank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// `name` as a double-quoted name.
std::string DoubleQuoted(std::string_view name) {
  std::string out = "\"";
  // Each '"' in the name is written twice, so a"b becomes "a""b".
  for (char n : name) out.append(n == '"' ? 2 : 1, n);
  return out + '"';
}

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script) {
  std::vector<std::string> out;
  std::string current;
  // Zero outside any quote; '[' opens a name that ']' closes, and each other mark closes its own
  // quote.
  char closing = 0;  // the mark that ends the quoted text or name we are in
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (closing) {
      current += c;
      if (c == closing) {
        // A doubled quote inside a quoted text or name stands for itself.
        if (closing != ']' && i + 1 < script.size() && script[i + 1] == closing) {
          current += script[++i];
        } else {
          closing = 0;
        }
      }
      continue;
    }
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      closing = c == '[' ? ']' : c;
      current += c;
    } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      current += '\n';
    } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
      const size_t end = script.find("*/", i + 2);
      i = end == std::string_view::npos ? script.size() : end + 1;
      current += ' ';
    } else if (c == ';') {
      // A blank piece, as between ";;", is dropped.
      if (!IsBlank(current)) out.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!IsBlank(current)) out.push_back(Trim(current));
  return out;
}

std::string QuoteNamesHoldingSemicolons(std::string_view statement) {
  std::string out;
  for (size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    if (c == '\'' || c == '"' || c == '`') {
      // A quoted text or name up to its closing mark (a doubled mark stands
      // for itself), kept as it is, but for a `name` holding a ";".
      size_t end = i + 1;
      std::string name;
      for (; end < statement.size(); ++end) {
        if (statement[end] != c) {
          name += statement[end];
          continue;
        }
        if (end + 1 < statement.size() && statement[end + 1] == c) {
          name += statement[++end];
          continue;
        }
        break;
      }
      // Only a closed backtick name holding ";" is rewritten, e.g. `a;b` becomes "a;b". Quoted
      // texts, double-quoted names and an unclosed backtick name are copied with their marks as
      // they are.
      if (c == '`' && end < statement.size() && name.find(';') != std::string::npos) {
        out += DoubleQuoted(name);
      } else {
        out.append(statement.substr(i, end + 1 - i));
      }
      i = end;
      continue;
    }
    // For '[' the first following ']' ends the name, so [x;y] becomes "x;y". [xy], or a '[' with
    // no ']', is copied character by character.
    const size_t close = c == '[' ? statement.find(']', i) : std::string_view::npos;
    if (close == std::string_view::npos || statement.substr(i, close - i).find(';') == std::string_view::npos) {
      out += c;
      continue;
    }
    out += DoubleQuoted(statement.substr(i + 1, close - i - 1));
    i = close;
  }
  return out;
}

bool RunSqlScript(DatabaseRef& ref, std::string_view script, std::string* error,
                  size_t* statementsRun) {
  if (statementsRun) *statementsRun = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Opens a transaction only when the caller has none. Inside the caller's transaction a failure
  // neither rolls back nor commits, and ending it is left to the caller.
  const bool ownTransaction = !InTransaction(ref);
  if (ownTransaction && !BeginTransaction(ref))
    return fail("the script cannot start a transaction: " + LastDatabaseMessage(ref));
  const std::vector<std::string> statements = SplitSqlScript(script);
  for (const std::string& statement : statements) {
    const ExecResult r = RunStatement(ref, statement);
    if (!r.ok) {
      if (ownTransaction) RollbackTransaction(ref);
      return fail(statement + "\n" + r.message);
    }
  }
  if (ownTransaction && !CommitTransaction(ref))
    return fail("the script's transaction does not commit: " + LastDatabaseMessage(ref));
  // Set only after the commit, so after a failure it stays at 0.
  if (statementsRun) *statementsRun = statements.size();
  return true;
}

}  // namespace vx
