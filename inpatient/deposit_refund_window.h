#pragma once
// 押金退费: pays back the remaining deposit of a patient who is being
// discharged. The lookup shows the deposit balance and proposes it as the
// amount due; processing stores the refund and posts the amount paid out as a
// deduction to the deposit ledger. Every refund names the patient's processed
// discharge notice; without one it cannot be saved.
//
// A business window with all six buttons; opened with a preset 住院号 (by
// its export or by the discharge registration) it looks the patient up at
// once.
#include "inpatient/business_window.h"

namespace vx {

inline constexpr const char* kDischargeNoticeNotProcessedText = "您好，此出院通知号未处理！谢谢！";

BusinessWindowDescriptor DepositRefundWindowDescriptor();

class DepositRefundWindow : public BusinessWindow {
  Q_OBJECT

 public:
  DepositRefundWindow();

  // 按钮9: a discharge notice chosen in the business picker; a processed or
  // locked one makes its patient the refund's patient (a stored refund of
  // another patient gives way to a new one). A notice not processed is
  // refused and the window keeps the notice it showed.
  void pickDischargeNotice();

 protected:
  bool patientFound(const std::string& patientNumber) override;
  SaveCheck checkSave(int processing) override;
  WriteStep applySideEffects() override;
  void bindHandlers() override;

 private:
  // The balance of the patient looked up; the deduction is posted to them.
  // False (nothing shown) when the database could not be reached.
  bool showBalance(const std::string& patientNumber);
};

void RunDepositRefundWindow();

}  // namespace vx
