#pragma once
// 押金催费: a deposit demand to an inpatient whose deposit falls short of the
// charges. The lookup shows the deposit received, the part of it already
// deducted, all charges, the notice's minimum deposit and the amount to
// demand; the user sets a payment deadline. The demand is a stored, printable
// document only: processing it changes no ledger, the money itself is taken
// in the deposit collection window.
#include "inpatient/business_window.h"

namespace vx {

BusinessWindowDescriptor DepositReminderWindowDescriptor();

class DepositReminderWindow : public BusinessWindow {
  Q_OBJECT

 public:
  DepositReminderWindow();

 protected:
  void resetDocument() override;
  bool loadDocument(long long id) override;
  bool patientFound(const std::string& patientNumber) override;
  void bindHandlers() override;
};

void RunDepositReminderWindow();

}  // namespace vx
