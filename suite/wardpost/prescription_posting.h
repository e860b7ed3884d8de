#pragma once
// Posting the items of an issued e-prescription: the prescription's lines of
// one category that are still "未" become the lines of one new posting
// document (drugs on "住院发药记帐", treatments on "住院治疗记帐") in state
// "记", and the prescription lines are marked "记" so that they no longer
// count as unposted. Each prescription line is claimed with a compare-and-swap
// update, so two postings of the same prescription never post a line twice.
#include <string>

#include "platform/odbc/database_ref.h"
#include "shared/date_text.h"

namespace vx {

struct PrescriptionPostingResult {
  int posted = 0;              // prescription lines posted now
  std::string documentNumber;  // the posting document written ("" when none)
  std::string message;         // why nothing was posted, for the caller's log
};

// category: "药品" or "医疗". Nothing is posted for a prescription that is
// not the patient's, is held ("未处理") or has no unposted line of the
// category, nor when the forms' tables or numbering rows are missing.
PrescriptionPostingResult PostPrescriptionItems(DatabaseRef& db, const std::string& patientNumber,
                                                const std::string& prescription,
                                                const std::string& category);

// The number of the next posting document of `form` from its setup_biaodan
// row (prefix, date parts, zero-padded serial), claimed by advancing the
// serial only where it still holds the value read. "" when the form has no
// numbering row or the serial could not be claimed.
std::string ClaimPostingNumber(DatabaseRef& db, const std::string& form, const DateTime& today);

}  // namespace vx
