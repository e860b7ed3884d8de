#include "inpatient/patient_lookup.h"

#include "inpatient/business_window.h"
#include "inpatient/record_access.h"
#include "shared/messages.h"
#include "shared/sql_operations.h"

namespace vx {
namespace {

constexpr const char* kRegistrationForm = "住院登记";

}  // namespace

void ShowRegistrationFields(BusinessWindow& window, const std::string& patientNumber,
                            const std::vector<std::pair<std::string, std::string>>& fieldColumns) {
  DatabaseRef& db = window.database();
  const std::string registrations = FormTable(db, kRegistrationForm);
  for (const auto& [field, column] : fieldColumns)
    window.setFieldText(field, SelectFieldByKey(db, registrations, column, "住院号", patientNumber));
}

bool PatientStillLookedUp(const BusinessWindow& window, const std::string& lookedUpPatient) {
  if (window.fieldText("住院号") == lookedUpPatient) return true;
  ShowMessage(kLookedUpPatientChangedText);
  return false;
}

}  // namespace vx
