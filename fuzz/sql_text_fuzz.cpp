// Statements of the system's dialect as they reach the engines: the rewriter
// for each engine (bracketed names, clock functions, literals left alone) and
// the split of a trailing paging clause off a list statement.
#include "fuzz/fuzz_support.h"
#include "platform/odbc/dialect.h"
#include "shared/list_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string sql = vx::fuzz::Bytes(data, size);
  for (vx::Dbms dbms : {vx::Dbms::Unknown, vx::Dbms::SQLite, vx::Dbms::PostgreSQL, vx::Dbms::MariaDB}) {
    const std::string adapted = vx::AdaptStatement(sql, dbms);
    if (dbms == vx::Dbms::Unknown) vx::fuzz::Require(adapted == sql, "an unknown engine gets the statement as written");
  }

  const vx::PagingClause clause = vx::SplitPagingClause(sql);
  if (clause.present) {
    vx::fuzz::Require(sql.compare(0, clause.statement.size(), clause.statement) == 0,
                      "the statement is the text before the clause");
    vx::fuzz::Require(clause.rowCount >= 0 && clause.offset >= 0, "row count and offset are never negative");
  } else {
    vx::fuzz::Require(clause.statement == sql, "without a clause the statement runs as written");
  }
  vx::WithDefaultOrder(sql);
  return 0;
}
