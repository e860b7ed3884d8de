#pragma once
// 住院锁定: suspends an inpatient registration with a reason. Processing
// stores the lock document and then sets the registration to "已锁定",
// keeping its state in 备注, so that no money or bed business is done for
// the patient until 住院解锁 gives the state back.
//
// A business window with five buttons (no 挂单) and no status list: a
// document is stored only by 处理, which always ends with a new document.
#include "inpatient/business_window.h"

namespace vx {

inline constexpr const char* kAlreadyLockedText = "该住院号已锁定，不能重复锁定";

BusinessWindowDescriptor InpatientLockWindowDescriptor();

class InpatientLockWindow : public BusinessWindow {
  Q_OBJECT

 public:
  InpatientLockWindow();

 protected:
  void resetDocument() override;
  SaveCheck checkSave(int processing) override;
  WriteStep applySideEffects() override;
  std::vector<std::pair<std::string, std::string>> documentValues(
      const std::string& number, const std::string& status) const override;
  void bindHandlers() override;

 private:
  std::string seenState_;  // the registration's state read by the save's check
};

void RunInpatientLockWindow();

}  // namespace vx
