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

inline constexpr const char* kDepositRefundFormName = "押金退费";
inline constexpr const char* kDischargeNoticeNotProcessedText = "您好，此出院通知号未处理！谢谢！";

BusinessWindowDescriptor DepositRefundWindowDescriptor();

class DepositRefundWindow : public BusinessWindow {
  Q_OBJECT

 public:
  DepositRefundWindow();

  // 按钮9: a discharge notice chosen in the business picker; a processed or
  // locked one makes its patient the refund's patient.
  void pickDischargeNotice();

 protected:
  void resetDocument() override;
  void loadDocument(long long id) override;
  void patientFound(const std::string& patientNumber) override;
  bool checkSave(int processing) override;
  bool applySideEffects() override;
  void bindHandlers() override;

 private:
  void showBalance(const std::string& patientNumber);
  // The patient whose balance is shown; the deduction is posted to them.
  std::string lookedUpPatient_;
};

void RunDepositRefundWindow();

}  // namespace vx
