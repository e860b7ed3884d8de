#include "inpatient/registration_lock.h"

#include "inpatient/record_access.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "shared/date_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

std::string PatientCondition(const std::string& patientNumber) {
  return "[住院号]=" + Quote(patientNumber);
}

}  // namespace

Answer<std::string> RegistrationState(DatabaseRef& db, const std::string& patientNumber) {
  const Answer<std::string> table = FormTable(db, kAdmissionRegistrationForm);
  if (table.unreachable()) return table;
  return SelectFieldByKey(db, table.value(), "状态", "住院号", patientNumber);
}

RegistrationLockResult LockRegistration(DatabaseRef& db, const std::string& patientNumber,
                                        const std::string& seenState) {
  using R = RegistrationLockResult;
  // Inside the save's transaction: a read that fails fails it.
  const std::string table = FormTable(db, kAdmissionRegistrationForm).valueOr("");
  if (table.empty()) return R::NoRegistration;
  // The state kept in 备注 must be the one the lock replaces: the update
  // applies only while the registration still holds it, and a state that
  // changed meanwhile (processed on another workstation) is read again.
  std::string state = seenState;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (state == kStatusLocked) return R::Meanwhile;  // nothing to keep
    const std::string stateCondition =
        state.empty() ? std::string("([状态] is null or [状态]='')") : "[状态]=" + Quote(state);
    if (UpdateRecords(db, table,
                      std::string("[状态]=") + Quote(kStatusLocked) +
                          ",[备注]=" + Quote(state),
                      PatientCondition(patientNumber) + " and " + stateCondition) != 1)
      return R::Failed;
    if (LastAffectedRows(db) >= 1) return R::Done;
    state = RegistrationState(db, patientNumber).valueOr("");
    if (state.empty() && RecordExists(db, table, PatientCondition(patientNumber)).valueOr(0) != 1)
      return R::NoRegistration;
  }
  return R::Meanwhile;
}

RegistrationLockResult UnlockRegistration(DatabaseRef& db, const std::string& patientNumber) {
  using R = RegistrationLockResult;
  // Inside the save's transaction: a read that fails fails it.
  const std::string table = FormTable(db, kAdmissionRegistrationForm).valueOr("");
  if (table.empty()) return R::NoRegistration;
  const std::string kept = SelectFieldByKey(db, table, "备注", "住院号", patientNumber).valueOr("");
  const std::string state = kept == kStatusProcessed ? kStatusProcessed : kStatusHeld;
  switch (UpdateOneRecord(db, table, "[状态]=" + Quote(state) + ",[备注]=''",
                          PatientCondition(patientNumber) + " and [状态]=" +
                              Quote(kStatusLocked))) {
    case 1: return R::Done;
    case 0: return R::Meanwhile;
    default: return R::Failed;
  }
}

WriteStep RegistrationLockApplied(RegistrationLockResult result, const std::string& meanwhileText) {
  switch (result) {
    case RegistrationLockResult::Done:
    case RegistrationLockResult::NoRegistration:
      return WriteStep::Keep();
    case RegistrationLockResult::Meanwhile:
      return WriteStep::Refuse(meanwhileText);
    case RegistrationLockResult::Failed:
      break;
  }
  return WriteStep::Fail();
}

Answer<LockRecord> LatestLockOf(DatabaseRef& db, const std::string& patientNumber) {
  LockRecord lock;
  const Answer<std::string> table = FormTable(db, kInpatientLockForm);
  if (table.unreachable()) return Answer<LockRecord>::Unreachable();
  if (table.value().empty()) return lock;
  // A registration locked more than once has several lock rows: the one it
  // is locked by now is the newest.
  QueryResult rows = RunQuery(db, "select * from " + table.value() + " where " +
                                      PatientCondition(patientNumber) + " order by [ID] desc", 1);
  if (rows.unreachable()) return Answer<LockRecord>::Unreachable();
  if (!rows.ok() || rows.atEnd()) return lock;
  if (const auto date = ParseDateText(rows.text("锁定日期"))) lock.date = DateText(*date, 0);
  lock.reason = rows.text("锁定原因");
  return lock;
}

}  // namespace vx
