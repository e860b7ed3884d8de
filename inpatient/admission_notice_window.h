#pragma once
// 住院通知: an outpatient doctor's decision to admit a patient, one notice
// per outpatient registration (门诊号), with the department, the doctor, the
// expected cost and the deposit figures the cashier will ask for. The
// inpatient registration accepts only a processed notice and locks it.
//
// A business window with all six buttons; its own part is the outpatient
// lookup (按钮7), which also finds a notice already written for that
// registration.
#include "inpatient/business_window.h"

namespace vx {

inline constexpr const char* kNoticeExistsText = "您好，此门诊挂号已有住院通知业务，谢谢！";

BusinessWindowDescriptor AdmissionNoticeWindowDescriptor();

class AdmissionNoticeWindow : public BusinessWindow {
  Q_OBJECT

 public:
  AdmissionNoticeWindow();

  // 按钮7: an outpatient registration chosen in the business picker fills
  // 门诊号, 科室 and 病人姓名; a notice already written for it is loaded
  // (after a message) so that saving updates it instead of adding a second.
  // A stored notice of another outpatient gives way to a new one.
  void lookUpOutpatient();

 protected:
  void bindHandlers() override;
};

// Creates the window and shows it modally (the registry's runner).
void RunAdmissionNoticeWindow();

}  // namespace vx
