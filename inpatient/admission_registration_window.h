#pragma once
// 住院登记: admits a patient to a ward. The registration's number (住院号)
// identifies the stay in every other inpatient window, ledger and charge
// line. It is built from a processed admission notice of a processed
// outpatient registration and names the bed the patient takes; processing it
// locks the notice (已锁定) and occupies the bed (使用状态). The window also
// lists the deposits already collected under the registration's number.
//
// A business window with all six buttons; its own parts are the two lookups
// (outpatient registration 按钮8, notice 按钮7), which also find a
// registration already written for the notice, the deposit list and the
// side effects of processing.
#include <string>

#include "inpatient/business_window.h"

namespace vx {

BusinessWindowDescriptor AdmissionRegistrationWindowDescriptor();

class AdmissionRegistrationWindow : public BusinessWindow {
  Q_OBJECT

 public:
  AdmissionRegistrationWindow();

  // 按钮8: an outpatient registration chosen in the business picker; it and
  // its notice must be processed. Fills the patient from the notice, or
  // loads the registration already written for them.
  void lookUpOutpatient();
  // 按钮7: a processed notice chosen in the business picker; the same.
  void lookUpNotice();
  // Fills 框1 with the registration's processed deposit collections, oldest
  // first; false (the list as it was) when the database could not be
  // reached.
  bool fillDepositList();

 protected:
  void bindHandlers() override;
  bool loadDocument(long long id) override;
  SaveCheck checkSave(int processing) override;
  WriteStep readStoredDocument(long long id) override;
  WriteStep applySideEffects() override;

 private:
  // The registration already written for the 住院通知号 and 门诊号 shown,
  // loaded after `message`; false when there is none, unreachable when the
  // database could not be reached for it (or for what it loads).
  Answer<bool> showExistingRegistration(const char* message);
  // The bed the stored registration has held since it was processed (also
  // while locked or held again afterwards), read by the save; "" when none.
  std::string heldBed_;
};

// Creates the window and shows it modally (the registry's runner).
void RunAdmissionRegistrationWindow();

}  // namespace vx
