#include "inpatient/inpatient_lock_window.h"

#include <QDialog>

#include "inpatient/registration_lock.h"
#include "platform/ui/form_loader.h"
#include "shared/date_text.h"
#include "shared/messages.h"

namespace vx {

BusinessWindowDescriptor InpatientLockWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kInpatientLockForm;
  d.formFile = "InpatientLockWindow";
  d.windowClass = "InpatientLockWindow";
  d.newButton = "按钮3";
  d.openButton = "按钮4";
  d.holdButton = "";
  d.closeButton = "按钮2";
  d.numberField = "住院锁定号";
  d.numberColumn = "住院锁定号";
  d.operatorField = "操作人";
  // "…" fills 住院号 with any registration; nothing is tested there.
  d.patientField = "住院号";
  d.longTextFields = {"说明"};
  d.dictionaries = {{"锁定原因", "锁定原因"}};
  d.editRange = {401002, 401004};
  d.comboRange = {501001, 501001};
  d.dateRange = {601001, 601001};
  // 锁定原因 carries "*" on its label but is not required.
  d.required = {{"住院锁定号", "您好，住院锁定号不能为空，谢谢！"},
                {"住院号", "您好，住院号不能为空，谢谢！"}};
  using S = ColumnSource;
  d.columns = {{"住院锁定号", S::Number, ""},     {"锁定日期", S::Field, "锁定日期"},
               {"住院号", S::Field, "住院号"},     {"锁定原因", S::Field, "锁定原因"},
               {"操作人", S::Field, "操作人"},     {"说明", S::Field, "说明"}};
  d.processedMessage = "您好，数据处理完毕，该住院号已锁定！";
  d.printRefusal = "您好，此住院业务未处理！不能打印，谢谢！";
  return d;
}

InpatientLockWindow::InpatientLockWindow() : BusinessWindow(InpatientLockWindowDescriptor()) {}

void InpatientLockWindow::bindHandlers() {
  bindButton("按钮1", [this] { pickRegisteredPatient(); }, Press::Lookup);
}

// The reason starts empty: a lock is never given a reason nobody chose.
void InpatientLockWindow::resetDocument() { setFieldText("锁定原因", ""); }

BusinessWindow::SaveCheck InpatientLockWindow::checkSave(int /*processing*/) {
  const Answer<std::string> state = RegistrationState(database(), fieldText("住院号"));
  // A state that could not be read is none the lock could keep.
  if (state.unreachable()) return SaveCheck::Unreachable;
  seenState_ = state.value();
  if (seenState_ == kStatusLocked) {
    ShowMessage(kAlreadyLockedText);
    return SaveCheck::Refused;
  }
  return SaveCheck::Pass;
}

// The registration changes only once its lock document is stored; a
// 住院号 without registration changes nothing and keeps its document.
WriteStep InpatientLockWindow::applySideEffects() {
  return RegistrationLockApplied(LockRegistration(database(), fieldText("住院号"), seenState_),
                                 kAlreadyLockedText);
}

std::vector<std::pair<std::string, std::string>> InpatientLockWindow::documentValues(
    const std::string& number, const std::string& status) const {
  auto values = BusinessWindow::documentValues(number, status);
  values.emplace_back("锁定时间", DateTimeText(LocalDateTimeNow()));
  return values;
}

void RunInpatientLockWindow() {
  InpatientLockWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
