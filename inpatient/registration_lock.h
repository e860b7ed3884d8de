#pragma once
// Suspending and resuming an inpatient registration. A lock keeps the state
// the registration had in its 备注 and sets 状态 to "已锁定"; an unlock gives
// back "已处理" when that was the kept state, "未处理" otherwise, and empties
// 备注. While a registration is locked, every lookup that requires a
// processed registration refuses the patient.
#include <string>

#include "inpatient/form_names.h"
#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "shared/write_action.h"

namespace vx {

// 状态 of the patient's registration; "" when there is none.
Answer<std::string> RegistrationState(DatabaseRef& db, const std::string& patientNumber);

enum class RegistrationLockResult {
  Done,            // locked (or unlocked) now
  NoRegistration,  // the patient has no registration: nothing to change
  Meanwhile,       // another workstation locked (or unlocked) it meanwhile
  Failed,          // a statement failed (reported already)
};

// Locks the registration that is in `seenState` (the state read before):
// 状态 := "已锁定", 备注 := seenState. A state that changed meanwhile is read
// again and kept instead; a registration that was locked meanwhile by another
// workstation is left alone, so the kept state is never overwritten by
// "已锁定". Runs inside the save's transaction (as UnlockRegistration).
RegistrationLockResult LockRegistration(DatabaseRef& db, const std::string& patientNumber,
                                        const std::string& seenState);

// Unlocks a locked registration: 状态 := "已处理" when its 备注 kept
// "已处理", else "未处理"; 备注 := "". A registration that is not locked
// (any more) is left alone (Meanwhile).
RegistrationLockResult UnlockRegistration(DatabaseRef& db, const std::string& patientNumber);

// For the side effects of a lock or unlock document: kept when the
// registration changed (or there is none); one that another workstation
// locked or unlocked meanwhile refuses the save with `meanwhileText`.
WriteStep RegistrationLockApplied(RegistrationLockResult result, const std::string& meanwhileText);

// The date and reason of the patient's most recent lock document ("" each
// when there is none); the date as year-month-day without leading zeros,
// "" when the stored text is no date.
struct LockRecord {
  std::string date;
  std::string reason;
};
Answer<LockRecord> LatestLockOf(DatabaseRef& db, const std::string& patientNumber);

}  // namespace vx
