#include "db/sql_script.h"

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

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script) {
  std::vector<std::string> out;
  std::string current;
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
      if (!IsBlank(current)) out.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!IsBlank(current)) out.push_back(Trim(current));
  return out;
}

bool RunSqlScript(DatabaseRef& ref, std::string_view script, std::string* error,
                  size_t* statementsRun) {
  size_t count = 0;
  for (const std::string& statement : SplitSqlScript(script)) {
    ExecResult r = RunStatement(ref, statement);
    if (!r.ok) {
      if (error) *error = statement + "\n" + r.message;
      if (statementsRun) *statementsRun = count;
      return false;
    }
    ++count;
  }
  if (statementsRun) *statementsRun = count;
  return true;
}

}  // namespace vx
