#pragma once
// 住院费用核算: an inpatient's posted treatment and drug lines accounted into
// one accounting document (a header and one row per item), the posting lines
// moved from "记" to "结" and one charge line per item written. The same
// window takes back items that were not used (退药退费): the return list shows
// the accounted charge lines of a prescription or of a stored accounting.
//
// A business window without 挂单 and without a status: an accounting is
// stored once, by its own 处理 handler, and never updated. The accounting is
// in charge_audit_window.cpp, the returns in charge_audit_returns.cpp.
#include <functional>
#include <optional>
#include <string>

#include "inpatient/business_window.h"

namespace vx {

class ListView;

BusinessWindowDescriptor ChargeAuditWindowDescriptor();

// The input box of a return quantity (title, prompt, preset); nullopt on
// Cancel. Replaceable for tests; an empty function restores the input box.
using QuantityInput =
    std::function<std::optional<double>(const std::string& title, const std::string& prompt,
                                        double preset)>;
void SetQuantityInput(QuantityInput input);

class InpatientChargeAuditWindow : public BusinessWindow {
  Q_OBJECT

 public:
  InpatientChargeAuditWindow();

  // Prescriptions, the posting check, both posting lists (every row ticked)
  // and the accounting list of the patient shown in 住院号; false when
  // something could not be read because the database could not be reached.
  bool loadChargeAuditPatient();
  // 费用核算(&C): the accounting list from the ticked "记" lines.
  void buildChargeAuditList();
  // 处理(&T): stores the accounting of the listed lines.
  void processAccounting();
  // The return list of the chosen prescription / of the accounting shown
  // (an outage is told).
  void loadPrescriptionReturnList();
  void loadAccountingReturnList();
  // The return quantity of the current return row, asked in the input box.
  void askReturnQuantity();
  // 退药退费(&H).
  void returnItems();
  // Ticks or unticks a row of a posting list.
  static void setTicked(ListView& list, int row, bool ticked);
  static bool isTicked(const ListView& list, int row);

 protected:
  void resetDocument() override;
  bool loadDocument(long long id) override;
  bool patientFound(const std::string& patientNumber) override;
  void bindHandlers() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ListView* list(const char* name) const;
  void addChargeAuditRow(ListView& source, const std::string& category, int row);
  // The return list; false (said nothing) when the database could not be
  // reached.
  bool fillReturnList(const std::string& restriction);

  std::string returnPatient_;  // the patient of the return list
};

void RunChargeAuditWindow();

}  // namespace vx
