// Record tables (lib/errorlog.dat, the recent-modules and picture-cache
// files): the header and field list, the record frames and their checks, with
// and without a password. A table that reads takes one more record, and then
// reads with exactly that many.
#include "fuzz/fuzz_support.h"
#include "platform/datafile/record_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = vx::fuzz::Bytes(data, size);
  for (const vx::TablePassword& password : {vx::TablePassword(), vx::TablePassword("kpw4471@trvz80935512bluehaven")}) {
    const std::string path = vx::fuzz::FileWith("errorlog.dat", bytes);
    vx::RecordTableContent table;
    if (vx::ReadRecordTable(path, password, table) != vx::DataFileStatus::Ok) continue;
    vx::Record record;
    for (const vx::RecordField& f : table.fields) record.push_back({f.kind, "值"});
    if (vx::AppendRecord(path, password, record) != vx::DataFileStatus::Ok) continue;
    vx::RecordTableContent after;
    vx::fuzz::Require(vx::ReadRecordTable(path, password, after) == vx::DataFileStatus::Ok,
                      "a table still reads after an append");
    vx::fuzz::Require(after.records.size() == table.records.size() + 1, "an append adds one record");
  }
  return 0;
}
