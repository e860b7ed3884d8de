/*
 * Unlocks an inpatient registration through the shared business window, which the descriptor
 * configures with fields, columns, required entries and messages. 按钮1 runs
 * lookUpLockedRegistration: it takes a stored admission registration, reads its state and, only
 * when it is locked, fills 锁定日期 and 锁定原因 through showLockOf. shownPatient_ records which 住院号 those
 * two fields belong to: resetDocument clears it, loadDocument and showLockOf set it, and checkSave
 * compares it with the current 住院号 so the stored document never carries another patient's lock.
 * After the check passes, applySideEffects unlocks the registration and documentValues adds the
 * unlock time.
 */
#include "inpatient/inpatient_unlock_window.h"

#include <QDialog>

#include "inpatient/pickers.h"
#include "inpatient/registration_lock.h"
#include "platform/ui/form_loader.h"
#include "shared/date_text.h"
#include "shared/messages.h"

namespace vx {

BusinessWindowDescriptor InpatientUnlockWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kInpatientUnlockForm;
  d.formFile = "InpatientUnlockWindow";
  d.windowClass = "InpatientUnlockWindow";
  d.newButton = "按钮3";
  d.openButton = "按钮4";
  d.holdButton = "";
  d.closeButton = "按钮2";
  d.numberField = "住院解锁号";
  d.numberColumn = "住院解锁号";
  d.operatorField = "操作人";
  // "…" looks a locked registration up into 住院号.
  d.patientField = "住院号";
  d.longTextFields = {"说明"};
  d.dictionaries = {{"解锁原因", "解锁原因"}};
  d.editRange = {401002, 401006};
  d.comboRange = {501001, 501001};
  d.dateRange = {601001, 601001};
  // 解锁原因 carries "*" on its label but is not required.
  d.required = {{"住院解锁号", "住院解锁号不能为空，请核对，谢谢！"},
                {"住院号", "住院号不能为空，请核对，谢谢！"}};
  using S = ColumnSource;
  // The last two columns are filled from the fields showLockOf writes, so each unlock document
  // keeps the date and reason of the lock it undid.
  d.columns = {{"住院解锁号", S::Number, ""},     {"解锁日期", S::Field, "解锁日期"},
               {"住院号", S::Field, "住院号"},     {"解锁原因", S::Field, "解锁原因"},
               {"操作人", S::Field, "操作人"},     {"说明", S::Field, "说明"},
               {"锁定日期", S::Field, "锁定日期"}, {"锁定原因", S::Field, "锁定原因"}};
  d.processedMessage = "您好，数据处理完毕，该住院号已解锁！";
  d.printRefusal = "您好，住院解锁业务未处理！不能打印，谢谢！";
  return d;
}

InpatientUnlockWindow::InpatientUnlockWindow()
    : BusinessWindow(InpatientUnlockWindowDescriptor()) {}

void InpatientUnlockWindow::bindHandlers() {
  bindButton("按钮1", [this] { lookUpLockedRegistration(); }, Press::Lookup);
}

void InpatientUnlockWindow::resetDocument() {
  setFieldText("解锁原因", "");
  // Cleared so that the save of a new document reads the lock of whatever 住院号 it then holds.
  shownPatient_.clear();
}

bool InpatientUnlockWindow::loadDocument(long long /*id*/) {
  // An opened document shows the lock it recorded.
  shownPatient_ = fieldText("住院号");
  return true;
}

bool InpatientUnlockWindow::showLockOf(const std::string& patientNumber) {
  const Answer<LockRecord> lock = LatestLockOf(database(), patientNumber);
  // A lock that could not be read is shown again at the save.
  if (lock.unreachable()) {
    shownPatient_.clear();
    return false;
  }
  setFieldText("锁定日期", lock.value().date);
  setFieldText("锁定原因", lock.value().reason);
  shownPatient_ = patientNumber;
  return true;
}

void InpatientUnlockWindow::lookUpLockedRegistration() {
  const long long id =
      SplitPickResult(pickStoredDocument(kAdmissionRegistrationForm), component("住院号"));
  const std::string patient = fieldText("住院号");
  // Nothing picked (id not positive) or an empty 住院号 leaves the window as it was.
  if (id <= 0 || patient.empty()) return;
  takePatient(patient);
  const Answer<std::string> state = RegistrationState(database(), patient);
  if (tellOutage(state.unreachable())) return;
  setPartlyRead(false);
  if (state.value() != kStatusLocked) {
    // The lock of a patient looked up before must not stay beside this one.
    setFieldText("锁定日期", "");
    setFieldText("锁定原因", "");
    shownPatient_.clear();
    ShowMessage(kLookupNotLockedText);
    return;
  }
  // On an outage showLockOf clears shownPatient_, so the save reads the lock again instead of
  // trusting fields from an earlier lookup.
  tellOutage(!showLockOf(patient));
}

// The state is read again at every save, since it may have changed after the lookup. Example: the
// lookup showed patient A's lock, then B (also locked) is typed; B differs from shownPatient_, so
// showLockOf(B) overwrites date and reason before the document is stored.
BusinessWindow::SaveCheck InpatientUnlockWindow::checkSave(int /*processing*/) {
  const std::string patient = fieldText("住院号");
  const Answer<std::string> state = RegistrationState(database(), patient);
  if (state.unreachable()) return SaveCheck::Unreachable;
  if (state.value() != kStatusLocked) {
    ShowMessage(kNotLockedText);
    return SaveCheck::Refused;
  }
  // A 住院号 typed or changed after the lookup: the document records that
  // patient's own lock, never the one shown for another.
  if (patient != shownPatient_ && !showLockOf(patient)) return SaveCheck::Unreachable;
  return SaveCheck::Pass;
}

WriteStep InpatientUnlockWindow::applySideEffects() {
  // kNotLockedText is the same text checkSave shows for a registration that is not locked.
  return RegistrationLockApplied(UnlockRegistration(database(), fieldText("住院号")),
                                 kNotLockedText);
}

std::vector<std::pair<std::string, std::string>> InpatientUnlockWindow::documentValues(
    const std::string& number, const std::string& status) const {
  auto values = BusinessWindow::documentValues(number, status);
  // The time is taken when the values are built for the save, not when the document was opened.
  values.emplace_back("解锁时间", DateTimeText(LocalDateTimeNow()));
  return values;
}

void RunInpatientUnlockWindow() {
  // The window lives only for this run; it is built anew on each call.
  InpatientUnlockWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
