#pragma once
// The small queries every business window uses: a form's tables from
// setup_biaodan, one field of a query, a column sum and the terminal of the
// signed-in user. They report nothing: an empty text (or 0) is the answer to
// a query that failed or found nothing, and the caller tests for it; a query
// that could not reach the database gives no answer (Answer).
#include <optional>
#include <string>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"

namespace vx {

// setup_biaodan.库 of the form: the table of its documents. "" when the form
// has no row or the stored name is no safe table name.
Answer<std::string> FormTable(DatabaseRef& db, const std::string& formName);
// setup_biaodan.表 of the form: the table of its detail rows ("" likewise).
Answer<std::string> FormDetailTable(DatabaseRef& db, const std::string& formName);

// Runs `statement` unchanged and gives the named field of its first row.
Answer<std::string> QueryFirstField(DatabaseRef& db, const std::string& statement,
                                    const std::string& field);

// "select " + table + ".* from " + tableList + " where " + condition + ";",
// the named field of the first row. `tableList` names the tables joined in
// the condition, separated by ","; every name must be a safe table name.
Answer<std::string> SelectRowsWhere(DatabaseRef& db, const std::string& table,
                                    const std::string& tableList, const std::string& field,
                                    const std::string& condition);

// "select sum([" + column + "]) from " + table, with " where " + condition
// when one is given; 0 for no rows, a failure or an unsafe name.
Answer<double> SumColumn(DatabaseRef& db, const std::string& table, const std::string& column,
                         const std::optional<std::string>& condition = std::nullopt);

// The 机台编号 bound to the signed-in login (lib/userinfo.dat) in the
// terminal object's detail table, "" when there is none.
Answer<std::string> TerminalNumberOfUser(DatabaseRef& db);
// The same for a given login.
Answer<std::string> TerminalNumberOfLogin(DatabaseRef& db, const std::string& login);

}  // namespace vx
