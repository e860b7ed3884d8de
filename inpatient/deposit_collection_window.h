#pragma once
// 押金收取: a cashier takes a deposit payment from a registered inpatient.
// The lookup shows the admission notice's thresholds, the current balance and
// proposes the charges not yet covered as the amount to collect; 处理 stores
// the document as 已处理 and posts the collected amount to the deposit ledger
// as a receipt, 挂单 stores it as 未处理 without touching the ledger.
//
// The receipt goes only to the patient that was looked up: a 住院号 typed over
// after the lookup refuses 处理 until the patient is looked up again.
#include "inpatient/business_window.h"

namespace vx {

BusinessWindowDescriptor DepositCollectionWindowDescriptor();

class DepositCollectionWindow : public BusinessWindow {
  Q_OBJECT

 public:
  DepositCollectionWindow();

  // 按钮8: an admission notice chosen in the business picker; the processed
  // registration made from it (same notice and outpatient number) becomes
  // the patient. A notice without one leaves only its number in the window.
  // Either way a stored collection of another patient gives way to a new one.
  void pickAdmissionNotice();

 protected:
  bool patientFound(const std::string& patientNumber) override;
  SaveCheck checkSave(int processing) override;
  WriteStep applySideEffects() override;
  void bindHandlers() override;

 private:
  // The notice's thresholds, the balance and the proposed amount; false
  // (nothing shown) when the database could not be reached.
  bool showFigures(const std::string& patientNumber);
};

void RunDepositCollectionWindow();

}  // namespace vx
