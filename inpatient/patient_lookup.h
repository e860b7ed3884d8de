#pragma once
// What the business windows show and check of the patient they looked up
// by 住院号.
#include <string>
#include <utility>
#include <vector>

namespace vx {

class BusinessWindow;

// 处理 (or 退药退费) refused because the 住院号 no longer names the patient
// looked up: the one text of every window for this rule.
inline constexpr const char* kLookedUpPatientChangedText =
    "您好，住院号与查找的病人不一致，请按回车重新查找！谢谢！";

// Fills fields of `window` from the patient's admission registration, one
// (field, registration column) pair after the other, in the order given.
void ShowRegistrationFields(BusinessWindow& window, const std::string& patientNumber,
                            const std::vector<std::pair<std::string, std::string>>& fieldColumns);

// True when the window's 住院号 still names `lookedUpPatient`; otherwise shows
// kLookedUpPatientChangedText and returns false, so that money and beds never
// follow a number typed over after the lookup.
bool PatientStillLookedUp(const BusinessWindow& window, const std::string& lookedUpPatient);

}  // namespace vx
