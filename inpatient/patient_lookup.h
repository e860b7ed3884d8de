#pragma once
// What the business windows show and check of the patient they looked up.
#include <string>
#include <utility>
#include <vector>

namespace vx {

class BusinessWindow;

// A save refused because the 住院号 no longer names the patient looked up
// (or the stored document's own): the one text of every window for this
// rule.
inline constexpr const char* kLookedUpPatientChangedText =
    "您好，住院号与查找的病人不一致，请按回车重新查找！谢谢！";
// The same for the documents of a patient not yet registered, named by 门诊号.
inline constexpr const char* kLookedUpOutpatientChangedText =
    "您好，门诊号与查找的病人不一致，请重新查找！谢谢！";

// A patient whose registration is not processed (held, locked or missing):
// the registration gate's refusal.
inline constexpr const char* kRegistrationNotAdmittedText = "您好，此住院号未处理或已锁定！谢谢！";

// The refusal of a save whose patient field `field` was typed over.
const char* PatientChangedText(const std::string& field);

// Fills fields of `window` from the patient's admission registration, one
// (field, registration column) pair after the other, in the order given;
// false when the database could not be reached (a field it could not read
// keeps what it showed).
bool ShowRegistrationFields(BusinessWindow& window, const std::string& patientNumber,
                            const std::vector<std::pair<std::string, std::string>>& fieldColumns);

}  // namespace vx
