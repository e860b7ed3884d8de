// The business windows of the library, each added under its form name with
// AddBusinessWindow(form name, runner). A window that is not part of the
// library yet has no line here: its exports then open nothing and return 0.
#include "inpatient/admission_notice_window.h"
#include "inpatient/admission_registration_window.h"
#include "inpatient/bed_transfer_window.h"
#include "inpatient/cash_flow_window.h"
#include "inpatient/charge_audit_window.h"
#include "inpatient/deposit_refund_window.h"
#include "inpatient/discharge_notice_window.h"
#include "inpatient/deposit_collection_window.h"
#include "inpatient/deposit_reminder_window.h"
#include "inpatient/inpatient_lock_window.h"
#include "inpatient/inpatient_unlock_window.h"
#include "inpatient/discharge_registration_window.h"
#include "inpatient/library_entry.h"
#include "inpatient/settlement_window.h"

namespace vx {

void RegisterBusinessWindows() {
  AddBusinessWindow(kCashFlowFormName, RunCashFlowWindow);
  AddBusinessWindow(kAdmissionNoticeFormName, RunAdmissionNoticeWindow);
  AddBusinessWindow(kChargeAuditFormName, RunChargeAuditWindow);
  AddBusinessWindow(kSettlementWindowForm, RunSettlementWindow);
  AddBusinessWindow(kDischargeNoticeWindowForm, RunDischargeNoticeWindow);
  AddBusinessWindow(kAdmissionRegistrationFormName, RunAdmissionRegistrationWindow);
  AddBusinessWindow(kBedTransferFormName, RunBedTransferWindow);
  AddBusinessWindow(kInpatientLockFormName, RunInpatientLockWindow);
  AddBusinessWindow(kInpatientUnlockFormName, RunInpatientUnlockWindow);
  AddBusinessWindow(kDepositRefundFormName, RunDepositRefundWindow);
  AddBusinessWindow(kDepositCollectionWindowForm, RunDepositCollectionWindow);
  AddBusinessWindow(kDepositReminderWindowForm, RunDepositReminderWindow);
  AddBusinessWindow(kDischargeRegistrationFormName, RunDischargeRegistrationWindow);
}

}  // namespace vx
