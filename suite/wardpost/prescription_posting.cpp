#include "suite/wardpost/prescription_posting.h"

#include <vector>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "shared/local_files.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

Answer<std::string> Table(DatabaseRef& db, const std::string& form, const char* column) {
  return SelectFieldByKey(db, "setup_biaodan", column, "表单名称", form).map([](const std::string& name) {
    return IsSafeIdentifier(name) ? name : std::string();
  });
}

std::string TwoDigits(int value) {
  std::string text = std::to_string(value % 100);
  return text.size() < 2 ? "0" + text : text;
}

// The characters of a UTF-8 text, each as its own bytes.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

// The year part of the number rule: "Y" puts today's year in, any other text
// its last two characters.
std::string YearPart(const std::string& flag, int year) {
  if (flag == "Y") return TwoDigits(year);
  const std::vector<std::string> chars = Characters(flag);
  std::string out;
  for (size_t i = chars.size() > 2 ? chars.size() - 2 : 0; i < chars.size(); ++i) out += chars[i];
  return out;
}

// A month or day part: "Y" puts today's value in, any other text stands for
// itself (one character gets a leading "0").
std::string DatePart(const std::string& flag, int today) {
  if (flag == "Y") return TwoDigits(today);
  return Characters(flag).size() == 1 ? "0" + flag : flag;
}

struct PrescriptionLine {
  std::string id, code, name, price;
};

}  // namespace

std::string ClaimPostingNumber(DatabaseRef& db, const std::string& form, const DateTime& today) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    QueryResult rule =
        RunQuery(db, "select * from setup_biaodan where [表单名称]=" + Quote(form) + ";", 1);
    if (rule.unreachable() || !rule.ok() || rule.atEnd()) return "";
    const std::string serial = rule.text("流水");
    const long long n = ParseCount(serial);
    if (n < 0) return "";
    std::string number = rule.text("码头");
    number += YearPart(rule.text("年"), today.year);
    number += DatePart(rule.text("月"), today.month);
    number += DatePart(rule.text("日"), today.day);
    std::string padded = std::to_string(n);
    const long long width = ParseCount(rule.text("流水位数"));
    while (width > 0 && static_cast<long long>(padded.size()) < width) padded = "0" + padded;
    // Only the claimer that still finds the serial it read advances it.
    if (UpdateRecords(db, "setup_biaodan", "[流水]=" + Quote(std::to_string(n + 1)),
                      "[表单名称]=" + Quote(form) + " and [流水]=" + Quote(serial)) &&
        LastAffectedRows(db) == 1)
      return number + padded;
  }
  return "";
}

PrescriptionPostingResult PostPrescriptionItems(DatabaseRef& db, const std::string& patientNumber,
                                                const std::string& prescription,
                                                const std::string& category) {
  PrescriptionPostingResult result;
  const std::string form = category == "药品" ? "住院发药记帐"
                           : category == "医疗" ? "住院治疗记帐"
                                                : "";
  if (form.empty()) {
    result.message = "unknown category";
    return result;
  }
  const std::string numberColumn = form + "号";
  // Nothing is posted from what could not be read.
  auto unreachable = [&result] {
    TellDatabaseUnreachable();
    result.message = "the database cannot be reached";
    return result;
  };
  const Answer<std::string> rxTableRead = Table(db, "电子处方", "库"), rxLinesRead = Table(db, "电子处方", "表"),
                            postTableRead = Table(db, form, "库"), postLinesRead = Table(db, form, "表");
  if (rxTableRead.unreachable() || rxLinesRead.unreachable() || postTableRead.unreachable() ||
      postLinesRead.unreachable())
    return unreachable();
  const std::string rxTable = rxTableRead.value(), rxLines = rxLinesRead.value();
  const std::string postTable = postTableRead.value(), postLines = postLinesRead.value();
  if (rxTable.empty() || rxLines.empty() || postTable.empty() || postLines.empty()) {
    result.message = "the forms' tables are not configured";
    return result;
  }

  // Only an issued prescription of this patient is posted.
  const Answer<std::string> statusRead =
      SelectField(db, rxTable, "状态", "[处方号]=" + Quote(prescription) + " and [住院号]=" + Quote(patientNumber));
  if (statusRead.unreachable()) return unreachable();
  const std::string& status = statusRead.value();
  if (status.empty() || status == "未处理") {
    result.message = "no issued prescription of the patient";
    return result;
  }

  QueryResult rows = RunQuery(db, "select * from " + rxLines + " where [处方号]=" +
                                      Quote(prescription) + " and [类型]=" + Quote(category) +
                                      " and [状态]='未' order by [ID]");
  if (rows.unreachable()) return unreachable();
  std::vector<PrescriptionLine> lines;
  for (rows.moveFirst(); !rows.atEnd(); rows.moveNext())
    lines.push_back({rows.text("ID"), rows.text("收费项目编号"), rows.text("收费项目名称"),
                     rows.text("单价")});
  if (lines.empty()) {
    result.message = "nothing to post";
    return result;
  }

  const DateTime now = ServerDateTime(db).valueOr(std::nullopt).value_or(LocalDateTimeNow());
  const std::string number = ClaimPostingNumber(db, form, now);
  if (number.empty()) {
    result.message = "no posting number";
    return result;
  }

  // A prescription line goes back to "未" when its posting could not be
  // written, so that it is offered for posting again instead of being lost.
  auto release = [&](const std::string& id) {
    UpdateRecords(db, rxLines, "[状态]='未'", "[ID]=" + id + " and [状态]='记'");
  };
  std::vector<std::string> claimed;
  for (const PrescriptionLine& line : lines) {
    if (ParseCount(line.id) < 0) continue;
    // Claim the prescription line: only the posting that moves it from "未"
    // writes its posting line.
    if (!UpdateRecords(db, rxLines, "[状态]='记'", "[ID]=" + line.id + " and [状态]='未'") ||
        LastAffectedRows(db) != 1)
      continue;
    // One unit per prescription line: the amount is its unit price.
    const std::string amount = FormatAmount(TextToNumber(line.price));
    if (!InsertRecord(db, postLines,
                      "([" + numberColumn + "],[收费项目编号],[收费项目名称],[分类码],[数量],[金额],"
                      "[状态],[凭证单号]) values (" +
                          Quote(number) + "," + Quote(line.code) + "," + Quote(line.name) + "," +
                          Quote(category) + ",'1'," + Quote(amount) + ",'记'," +
                          Quote(prescription) + ")")) {
      release(line.id);
      continue;
    }
    claimed.push_back(line.id);
  }
  if (claimed.empty()) {
    result.message = "every line was posted meanwhile";
    return result;
  }
  if (!InsertRecord(db, postTable,
                    "([" + numberColumn + "],[记帐日期],[住院号],[状态],[操作人]) values (" +
                        Quote(number) + "," + Quote(DateText(now, 0)) + "," + Quote(patientNumber) +
                        ",'已处理'," + Quote(ReadUserInfoFile()) + ")")) {
    // Without its document the lines would be found by nobody: take them back.
    DeleteRecords(db, postLines, "[" + numberColumn + "]=" + Quote(number));
    for (const std::string& id : claimed) release(id);
    result.message = "the posting document could not be written";
    return result;
  }
  result.posted = static_cast<int>(claimed.size());
  result.documentNumber = number;
  return result;
}

}  // namespace vx
