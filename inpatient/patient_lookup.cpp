/*
 * Picks the refusal text for a patient field that was typed over, and fills window fields from the
 * patient's admission registration by reading each column by 住院号 through one shared StepReads.
 */
#include "inpatient/patient_lookup.h"

#include "inpatient/business_window.h"
#include "inpatient/form_names.h"
#include "inpatient/record_access.h"
#include "shared/sql_operations.h"

namespace vx {

// Only the exact field name 门诊号 gets the outpatient wording; every other name, 住院号 included, gets
// the inpatient one.
const char* PatientChangedText(const std::string& field) {
  return field == "门诊号" ? kLookedUpOutpatientChangedText : kLookedUpPatientChangedText;
}

bool ShowRegistrationFields(BusinessWindow& window, const std::string& patientNumber,
                            const std::vector<std::pair<std::string, std::string>>& fieldColumns) {
  DatabaseRef& db = window.database();
  StepReads reads;
  const std::string registrations = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  for (const auto& [field, column] : fieldColumns)
    window.setFieldText(field, reads.take(SelectFieldByKey(db, registrations, column, "住院号", patientNumber),
                                          window.patientStandIn(field)));
  return !reads.unreachable();
}

}  // namespace vx
