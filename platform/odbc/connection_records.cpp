#include "platform/odbc/connection_records.h"

#include <sql.h>

#include "platform/os/thread_rule.h"

namespace vx {
namespace {

struct Keyed {
  void* hdbc;
  ConnectionRecord record;
};

// A handful of connections at most (the main window's and the open windows'):
// a list searched in order is the quickest table. A connection closed by a
// static object's destructor after the table's own (at the end of the
// process, or when a module library is unloaded) finds no table and frees
// only its handles.
struct Table {
  std::vector<Keyed> records;
  ~Table() { gone = true; }
  static inline bool gone = false;
};

std::vector<Keyed>* Records() {
  RequireMainThread("the database connection records");
  static Table table;
  return Table::gone ? nullptr : &table.records;
}

Keyed* Find(void* hdbc) {
  std::vector<Keyed>* records = Records();
  if (!records) return nullptr;
  for (Keyed& k : *records)
    if (k.hdbc == hdbc) return &k;
  return nullptr;
}

void FreeStatements(ConnectionRecord& record) {
  for (KeptStatement& kept : record.statements)
    if (kept.handle) SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(kept.handle));
  record.statements.clear();
}

}  // namespace

ConnectionRecord* FindConnectionRecord(const DatabaseRef& ref) {
  if (!ref.hdbc) return nullptr;
  Keyed* k = Find(ref.hdbc);
  return k ? &k->record : nullptr;
}

void AddConnectionRecord(const DatabaseRef& ref, const std::string& connectionString) {
  DropConnectionRecord(ref);
  if (std::vector<Keyed>* records = Records()) records->push_back({ref.hdbc, {connectionString, {}}});
}

void DropConnectionRecord(const DatabaseRef& ref) {
  if (!ref.hdbc) return;
  Keyed* k = Find(ref.hdbc);
  if (!k) return;
  FreeStatements(k->record);
  std::vector<Keyed>& records = *Records();
  records.erase(records.begin() + (k - records.data()));
}

}  // namespace vx
