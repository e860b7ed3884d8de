#pragma once
// The names the library knows forms and states by: a form name is the key of
// its setup_biaodan row (the table it is stored in, its numbering), under
// which the windows store their documents, look other documents up and open
// each other; a state is what a document's 状态 (or a bed's) holds.
namespace vx {

// ---- forms
inline constexpr const char* kOutpatientForm = "挂号";
inline constexpr const char* kAdmissionNoticeForm = "住院通知";
inline constexpr const char* kAdmissionRegistrationForm = "住院登记";
inline constexpr const char* kDepositCollectionForm = "押金收取";
inline constexpr const char* kDepositReminderForm = "押金催费";
inline constexpr const char* kDepositRefundForm = "押金退费";
inline constexpr const char* kBedTransferForm = "床位调整";
inline constexpr const char* kInpatientLockForm = "住院锁定";
inline constexpr const char* kInpatientUnlockForm = "住院解锁";
inline constexpr const char* kDischargeNoticeForm = "出院通知";
inline constexpr const char* kDischargeRegistrationForm = "出院登记";
inline constexpr const char* kChargeAuditForm = "住院费用核算";
inline constexpr const char* kSettlementForm = "住院费用结帐";
inline constexpr const char* kCashFlowForm = "现金流量表";
inline constexpr const char* kPrescriptionForm = "电子处方";
inline constexpr const char* kPharmacyIssueForm = "住院部发药";
inline constexpr const char* kInstrumentIssueForm = "器械领用";
inline constexpr const char* kInstrumentReturnForm = "器械还回";

// ---- document states (状态)
inline constexpr const char* kStatusHeld = "未处理";
inline constexpr const char* kStatusProcessed = "已处理";
inline constexpr const char* kStatusLocked = "已锁定";

// ---- bed states (the bed table's 状态)
inline constexpr const char* kBedVacant = "空置状态";
inline constexpr const char* kBedOccupied = "使用状态";

}  // namespace vx
