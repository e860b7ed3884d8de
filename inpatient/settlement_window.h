#pragma once
// 住院费用结帐: settles a patient's accounted charge lines ("结"). The cashier
// may drop lines from the list; 处理 stores one settlement under a freshly
// claimed number, marks the listed lines "清" under it and deducts the amount
// collected from the patient's deposit. 延续 starts a follow-up settlement of
// the remaining lines for the same patient.
//
// A business window without 挂单 and without a status: a settlement is stored
// once, by 处理, and never updated.
#include <string>

#include "inpatient/business_window.h"

namespace vx {

inline constexpr const char* kSettlementProcessed = "您好，住院结账业务处理完毕！谢谢！";
inline constexpr const char* kSettlementAlreadyStored =
    "您好，此业务已处理，不能重复处理！谢谢！\r\n如果还有未结帐的核算项目，请使用延续来继续！";
inline constexpr const char* kSettlementNoLines = "您好，此业务没有要结帐的核算项目，请核对！谢谢！";

BusinessWindowDescriptor SettlementWindowDescriptor();

class SettlementWindow : public BusinessWindow {
  Q_OBJECT

 public:
  SettlementWindow();

  // 延续: a new settlement (new previewed number) for `patient`, the one
  // shown when 延续 was pressed.
  void continueWithPatient(const std::string& patient);
  // 处理: the checks, the questions, the settlement and its side effects.
  void processSettlement();
  // Removes the selected row of 已核框 and recomputes the amount to collect.
  void removeSelectedLine();

 protected:
  bool loadDocument(long long id) override;
  bool patientFound(const std::string& patientNumber) override;
  void bindHandlers() override;

 private:
  // Each false when the database could not be reached (what it could not
  // read keeps what it showed).
  bool fillRegistration(const std::string& patientNumber);
  bool fillLists(const std::string& patientNumber);
  bool updateTotals();
  void updateAmountToCollect();
  // Stores the settlement and applies its side effects; false when the
  // settlement itself could not be written (nothing after it ran).
  bool storeSettlement(const std::string& patientNumber);
  // After a stored settlement: the question of a deposit that does not cover
  // what is owed, then a new settlement.
  void finishSettlement(const std::string& patientNumber);
};

void RunSettlementWindow();

}  // namespace vx
