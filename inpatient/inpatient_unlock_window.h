#pragma once
// 住院解锁: resumes a locked inpatient registration. The "…" lookup accepts
// only a locked registration and shows the date and reason of its lock;
// processing stores the unlock document and then gives the registration its
// working state back ("已处理" when it was processed before the lock,
// "未处理" otherwise).
//
// A business window with five buttons (no 挂单) and no status list.
#include "inpatient/business_window.h"

namespace vx {

inline constexpr const char* kNotLockedText = "您好，此住院号未锁定，不能解锁！谢谢！";
inline constexpr const char* kLookupNotLockedText = "您好，此住院业务不是锁定状态！谢谢！";

BusinessWindowDescriptor InpatientUnlockWindowDescriptor();

class InpatientUnlockWindow : public BusinessWindow {
  Q_OBJECT

 public:
  InpatientUnlockWindow();

  // 按钮1: a registration chosen in the business picker; a locked one shows
  // its lock, any other is refused (the number stays in 住院号).
  void lookUpLockedRegistration();

 protected:
  void resetDocument() override;
  bool loadDocument(long long id) override;
  SaveCheck checkSave(int processing) override;
  WriteStep applySideEffects() override;
  std::vector<std::pair<std::string, std::string>> documentValues(
      const std::string& number, const std::string& status) const override;
  void bindHandlers() override;

 private:
  // The date and reason of the patient's lock; false (nothing shown) when the
  // database could not be reached.
  bool showLockOf(const std::string& patientNumber);
  // The 住院号 whose lock the fields show.
  std::string shownPatient_;
};

void RunInpatientUnlockWindow();

}  // namespace vx
