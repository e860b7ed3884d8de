/*
 * Runs the three patient charge checks. Each one reads counts or sums and, when something is
 * outstanding, asks the user; on OK it either calls a wardpost module function or opens another
 * business window for the patient. Both of those outside calls go through function-local static
 * overrides, and an empty override falls back to the real module call or window opener. Every
 * database answer is checked for unreachability first, and an outage makes a check return false at
 * once. A table name that fails IsSafeIdentifier makes a check skip that part rather than report
 * an outage.
 */
#include "inpatient/charge_checks.h"

#include <algorithm>

#include "inpatient/charge_posting.h"
#include "inpatient/form_names.h"
#include "inpatient/library_entry.h"
#include "inpatient/module_globals.h"
#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "platform/module/module_call.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "platform/ui/list_view.h"
#include "shared/date_text.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// The override is a function-local static, so it is built on first use whatever the static
// initialization order; it stays empty until SetWardPostCall fills it.
WardPostCall& WardPostOverride() {
  static WardPostCall call;
  return call;
}

PatientWindowOpener& OpenerOverride() {
  static PatientWindowOpener opener;
  return opener;
}

// Returns the override's result when one is set, otherwise the module's; callers in this file
// ignore the result.
int CallWardPost(const std::string& function, const std::string& patientNumber,
                 const std::string& prescription) {
  if (WardPostOverride()) return WardPostOverride()(function, patientNumber, prescription);
  // The module reads the caller's connection through the library's connection
  // reference, or opens its own from lib/Connect.dat. The window handle is not
  // used by the module.
  return CallModuleFunction(ProgramFolder(), "wardpost.dll", function, 0,
                            ConnectionRefOfGlobals(), patientNumber, prescription);
}

// Same pattern as CallWardPost: the test override first, else the library's modal window for the
// patient.
int OpenPatientWindow(const std::string& exportName, const std::string& patientNumber) {
  if (OpenerOverride()) return OpenerOverride()(exportName, patientNumber);
  return OpenBusinessWindowForPatient(exportName, patientNumber);
}

// A count read as a number, above the tolerance; an empty or failed count is 0.
bool CountsSome(const std::string& count) { return CompareNumbers(TextToNumber(count), 0) > 0; }

}  // namespace

// Moving an empty function in restores the default path, because the override is tested only by
// its bool conversion.
void SetWardPostCall(WardPostCall call) { WardPostOverride() = std::move(call); }
void SetPatientWindowOpener(PatientWindowOpener opener) { OpenerOverride() = std::move(opener); }

// Reads every prescription header of the patient and returns its 处方号 values ordered by 处方日期; an
// unsafe table name yields an empty list rather than an outage.
Answer<std::vector<std::string>> PatientPrescriptions(DatabaseRef& db, const std::string& patientNumber) {
  const Answer<std::string> table = FormTable(db, kPrescriptionForm);
  if (table.unreachable()) return Answer<std::vector<std::string>>::Unreachable();
  const std::string& t = table.value();
  if (!IsSafeIdentifier(t)) return std::vector<std::string>();
  QueryResult result =
      RunQuery(db, "select * from " + t + " where " + PatientCondition(patientNumber));
  if (result.unreachable()) return Answer<std::vector<std::string>>::Unreachable();
  struct Dated {
    std::optional<DateTime> date;
    std::string number;
  };
  std::vector<Dated> rows;
  for (result.moveFirst(); !result.atEnd(); result.moveNext())
    rows.push_back({ParseDateText(result.text("处方日期")), result.text("处方号")});
  // Dates are texts without leading zeros ("2024-10-2" after "2024-9-30"), so
  // they are ordered here as dates; an unreadable date sorts first.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Dated& a, const Dated& b) { return a.date < b.date; });
  // The sort is stable, so prescriptions with equal dates keep the order the query returned them
  // in.
  std::vector<std::string> numbers;
  for (Dated& row : rows) numbers.push_back(std::move(row.number));
  return numbers;
}

// An outage while reading the prescriptions returns false before any question is asked.
bool CheckUnpostedPrescriptions(DatabaseRef& db, const std::string& patientNumber) {
  const Answer<std::vector<std::string>> prescriptions = PatientPrescriptions(db, patientNumber);
  if (prescriptions.unreachable()) return false;
  return CheckUnpostedPrescriptions(db, patientNumber, prescriptions.value());
}

// When the list has no 处方号 column, every row contributes an empty number and is still checked with
// it.
bool CheckUnpostedPrescriptions(DatabaseRef& db, const std::string& patientNumber,
                                const ListView& prescriptionList) {
  std::vector<std::string> numbers;
  const int column = prescriptionList.columnByTitle("处方号");
  for (int r = 0; r < prescriptionList.rowCount(); ++r)
    numbers.push_back(column < 0 ? "" : prescriptionList.trueValue(r, column));
  return CheckUnpostedPrescriptions(db, patientNumber, numbers);
}

bool CheckUnpostedPrescriptions(DatabaseRef& db, const std::string& patientNumber,
                                const std::vector<std::string>& prescriptionNumbers) {
  const Answer<std::string> header = FormTable(db, kPrescriptionForm);
  const Answer<std::string> detail = FormDetailTable(db, kPrescriptionForm);
  if (header.unreachable() || detail.unreachable()) return false;
  const std::string& t = header.value();
  const std::string& d = detail.value();
  // An unsafe table name ends the check as done (true), not as an outage.
  if (!IsSafeIdentifier(t) || !IsSafeIdentifier(d)) return true;
  struct Kind {
    const char* category;
    const char* question;
    const char* function;
  };
  // Order matters: for each prescription drugs are asked about before treatments; the third field
  // names the wardpost function called on OK.
  static const Kind kinds[] = {
      {kCategoryDrug, "存在未记帐药品！\r\n是否立即进行记帐处理？", "住院发药记帐"},
      {kCategoryTreatment, "存在未记帐医疗！\r\n是否立即进行记帐处理？", "住院治疗记帐"},
  };
  for (const std::string& prescription : prescriptionNumbers) {
    for (const Kind& kind : kinds) {
      // Held prescriptions ("未处理") are not issued yet and are not counted.
      const Answer<std::string> count = QueryFirstField(
          db,
          "select count(" + d + ".[ID]) as [总行数] from " + t + "," + d + " where " + t +
              ".[住院号]=" + Quote(patientNumber) + " and " + t + ".[处方号]=" +
              Quote(prescription) + " and " + t + ".[状态]<>" + Quote(kStatusHeld) + " and " + d +
              ".[处方号]=" + t + ".[处方号] and " + d + ".[类型]=" + Quote(kind.category) +
              " and " + d + ".[状态]='未'",
          "总行数");
      // An outage midway returns false even though earlier prescriptions may already have been
      // asked about and posted.
      if (count.unreachable()) return false;
      if (!CountsSome(count.value())) continue;
      // One question per prescription and kind with a nonzero count; the loop goes on whatever the
      // answer or the wardpost result.
      if (AskConfirm("住院号：" + patientNumber + "\r\n关联处方：" + prescription + kind.question))
        CallWardPost(kind.function, patientNumber, prescription);
    }
  }
  return true;
}

bool CheckUnauditedPostings(DatabaseRef& db, const std::string& patientNumber) {
  bool some = false;
  for (const char* form : {"住院发药记帐", "住院治疗记帐"}) {
    // PostingNumberColumn yields the form name plus "号", e.g. "住院发药记帐号", the column joining header
    // and detail rows.
    const std::string k = PostingNumberColumn(form);
    const Answer<std::string> header = FormTable(db, form);
    const Answer<std::string> detail = FormDetailTable(db, form);
    if (header.unreachable() || detail.unreachable()) return false;
    const std::string& t = header.value();
    const std::string& d = detail.value();
    // Only this form is skipped; a count on the other form can still raise the question.
    if (!IsSafeIdentifier(t) || !IsSafeIdentifier(d)) continue;
    const Answer<std::string> count = QueryFirstField(
        db,
        "select count(" + d + ".[ID]) as [总行数] from " + t + "," + d + " where " + t +
            ".[住院号]=" + Quote(patientNumber) + " and " + t + ".[" + k + "]=" + d + ".[" + k +
            "] and " + d + ".[状态]='记'",
        "总行数");
    if (count.unreachable()) return false;
    // The counts of both forms are merged into one flag, so the user is asked at most once.
    some = some || CountsSome(count.value());
  }
  if (!some) return true;
  if (AskConfirm("住院号：" + patientNumber + "\r\n存在未核算医疗药品！是否立即进行核算处理？"))
    OpenPatientWindow("住院费用核算", patientNumber);
  return true;
}

bool CheckSettlementComplete(DatabaseRef& db, const std::string& patientNumber) {
  // Two sums over the charge lines of the patient: all lines, and only those in state "清".
  const Answer<double> total = SumColumn(db, kChargeLineTable, "金额", PatientCondition(patientNumber));
  const Answer<double> settled =
      SumColumn(db, kChargeLineTable, "金额", PatientCondition(patientNumber) + " and [状态]='清'");
  if (total.unreachable() || settled.unreachable()) return false;
  // Compared to the cent: sums of many lines must not differ by a rounding
  // remainder when every line is settled.
  if (AmountInCents(total.value()) <= AmountInCents(settled.value())) return true;
  // The question shows both sums rounded to cents; as with the other checks, the answer does not
  // change the returned true.
  if (AskConfirm("住院号：" + patientNumber + "\r\n住院费用总额：" +
                 PlainNumberText(RoundToCents(total.value())) + "\r\n费用结清总额：" +
                 PlainNumberText(RoundToCents(settled.value())) +
                 "\r\n未完成住院费用结帐！是否立即进行结帐处理？"))
    OpenPatientWindow("住院费用结帐", patientNumber);
  return true;
}

}  // namespace vx
