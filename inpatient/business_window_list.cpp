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
  AddBusinessWindow(kCashFlowForm, RunCashFlowWindow);
  AddBusinessWindow(kAdmissionNoticeForm, RunAdmissionNoticeWindow);
  AddBusinessWindow(kChargeAuditForm, RunChargeAuditWindow);
  AddBusinessWindow(kSettlementForm, RunSettlementWindow);
  AddBusinessWindow(kDischargeNoticeForm, RunDischargeNoticeWindow);
  AddBusinessWindow(kAdmissionRegistrationForm, RunAdmissionRegistrationWindow);
  AddBusinessWindow(kBedTransferForm, RunBedTransferWindow);
  AddBusinessWindow(kInpatientLockForm, RunInpatientLockWindow);
  AddBusinessWindow(kInpatientUnlockForm, RunInpatientUnlockWindow);
  AddBusinessWindow(kDepositRefundForm, RunDepositRefundWindow);
  AddBusinessWindow(kDepositCollectionForm, RunDepositCollectionWindow);
  AddBusinessWindow(kDepositReminderForm, RunDepositReminderWindow);
  AddBusinessWindow(kDischargeRegistrationForm, RunDischargeRegistrationWindow);
}

}  // namespace vx
