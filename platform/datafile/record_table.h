#pragma once
// Local record tables: a small file of records with named, typed fields
// (error log, recent-modules lists, picture caches). Records are appended one
// at a time, read all at once, or replaced all together; a table may be
// protected with a password.
//
// Layout: "VXRT", format version, flags, (key profile and the table's own
// salt when protected, see file_key.h), the field list and a check over this
// header; then one frame per record: its length twice (plain and inverted),
// and either a check sum and the record's values or the values sealed with
// the table's key. Appending writes one frame after the last whole one, so a
// failed append loses at most the record being added.
#include <optional>
#include <string>
#include <vector>

#include "platform/datafile/data_value.h"

namespace vx {

struct RecordField {
  std::string name;
  DataValue::Kind kind = DataValue::Text;
  uint32_t width = 0;  // most bytes a text keeps (longer ones are cut); 0: no limit
};

using Record = std::vector<DataValue>;

struct RecordTableContent {
  std::vector<RecordField> fields;
  std::vector<Record> records;
};

// The folder's secret as its setting holds it (a random key or a password);
// nullopt: a table without password.
using TablePassword = std::optional<std::string>;

// Makes an empty table. An existing file is left as it is (AlreadyExists)
// unless `replace`, which swaps in the new table through a temporary file
// (an empty table of these fields, sealed as new tables are, is left as it
// is: Ok).
DataFileStatus CreateRecordTable(const std::string& path, const std::vector<RecordField>& fields,
                                 const TablePassword& password, bool replace = false);

// Reads the field list and every record. OpenFailed when the file is missing;
// ReadFailed when it is damaged, the password is wrong, or the table's
// protection is not the one asked for. A record cut short at the very end (an
// append that never finished) is not counted.
DataFileStatus ReadRecordTable(const std::string& path, const TablePassword& password,
                               RecordTableContent& out);

// Appends one record whose values have the table's field kinds, in order
// (WriteFailed otherwise). The records already there are never rewritten,
// but for a protected table sealed the earlier way: it is written anew,
// whole, with the new record (through a temporary file).
DataFileStatus AppendRecord(const std::string& path, const TablePassword& password,
                            const Record& record);

// Replaces every record (an empty list empties the table); the field list and
// the protection stay. Written beside the old file and renamed over it; not
// written at all when the table holds these very records already (sealed as
// new tables are).
DataFileStatus RewriteRecords(const std::string& path, const TablePassword& password,
                              const std::vector<Record>& records);

}  // namespace vx
