#pragma once
// 出院通知: the ward's notice that a patient is to be discharged (type, the
// doctor's orders, who gives notice), with the patient's charges,
// prescriptions, instruments and deposits shown for review. The notice has
// no side effects; the discharge registration requires it processed and
// locks it.
//
// A business window with all six buttons. Its lookup admits only a processed
// registration and first runs the three charge checks, which may post
// prescriptions and open the fee-accounting and settlement windows.
#include <string>

#include "inpatient/business_window.h"

namespace vx {

BusinessWindowDescriptor DischargeNoticeWindowDescriptor();

class DischargeNoticeWindow : public BusinessWindow {
  Q_OBJECT

 public:
  DischargeNoticeWindow();

  // 处理: a notice opened as 已处理 is saved again as it stands; any other
  // goes through the common processing. The window is reset afterwards.
  void processNotice();
  // The charge checks, then the four lists and the four totals of the
  // patient shown; false when the database could not be reached (what was
  // not read shows what it showed).
  bool loadLists(QWidget* busyButton);

 protected:
  bool patientFound(const std::string& patientNumber) override;
  bool loadDocument(long long id) override;
  void resetDocument() override;
  void bindHandlers() override;
};

void RunDischargeNoticeWindow();

}  // namespace vx
