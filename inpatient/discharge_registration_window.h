#pragma once
// 出院登记: the discharge of a registered inpatient. The window shows the
// patient's settled and all charge lines with the deposit received and the
// total charges; processing stores the discharge, locks the patient's
// discharge notice and frees the registration's bed, then offers the deposit
// collection window when money is owed or the refund window when deposit is
// left over.
//
// A business window with all six buttons. Its own parts: the patient lookup
// (which finds a discharge already written for the patient and runs the
// charge checks), the registration and outpatient pickers, and the 处理
// handler, which asks the deposit question between the save and the reset.
#include "inpatient/business_window.h"

namespace vx {

BusinessWindowDescriptor DischargeRegistrationWindowDescriptor();

// What the deposit question after processing offers, from the patient's
// deposit balance and the charges not settled yet (compared to the cent).
enum class DepositFollowUp { None, Collection, Refund };
struct DepositQuestion {
  DepositFollowUp followUp = DepositFollowUp::None;
  std::string text;  // the question, "" for None
};
DepositQuestion DischargeDepositQuestion(const std::string& patientNumber, double balance,
                                         double unsettled);

class DischargeRegistrationWindow : public BusinessWindow {
  Q_OBJECT

 public:
  DischargeRegistrationWindow();

  // 按钮7: a registration chosen in the business picker, then the lookup
  // with that registration's record.
  void pickRegistration();
  // 按钮8: an outpatient registration fills 门诊号, 科室 and 病人姓名; one
  // that is not the stored discharge's patient's gives way to a new one.
  void pickOutpatient();
  // 按钮5: the save as processed, then the deposit question, then the reset.
  void processDischarge();
  // The settled and the full charge list after the charge checks, and the
  // two figures where they changed; false when the database could not be
  // reached (what was not read shows what it showed).
  bool loadDischargeLists();

 protected:
  void bindHandlers() override;
  bool loadDocument(long long id) override;
  bool patientFound(const std::string& patientNumber) override;
  WriteStep applySideEffects() override;

 private:
  void askDepositQuestion(const std::string& patientNumber);
  void showFigure(const char* field, double amount);

  long long pickedRegistrationId_ = 0;
};

// Creates the window and shows it modally (the registry's runner).
void RunDischargeRegistrationWindow();

}  // namespace vx
