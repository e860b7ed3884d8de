#pragma once
// The three charge checks that the charge windows run when they look a
// patient up. Each only informs and offers (post now, account now, settle
// now); none stops its caller, whatever the user answers. Each returns false
// when what it reads could not be reached (it asks nothing then, and its
// caller tells the outage).
#include <functional>
#include <string>
#include <vector>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"

namespace vx {

class ListView;

// Issued prescriptions (header not "未处理") with item lines still "未": per
// prescription, first drugs then treatments, asks whether to post them now and
// on OK calls 住院发药记帐 or 住院治疗记帐 of wardpost. Without a list the
// patient's prescriptions are read from the database in date order.
bool CheckUnpostedPrescriptions(DatabaseRef& db, const std::string& patientNumber);
bool CheckUnpostedPrescriptions(DatabaseRef& db, const std::string& patientNumber,
                                const std::vector<std::string>& prescriptionNumbers);
// The list's "处方号" column, first row to last.
bool CheckUnpostedPrescriptions(DatabaseRef& db, const std::string& patientNumber,
                                const ListView& prescriptionList);

// Posted lines ("记") on either posting form: one question, and on OK the
// fee-accounting window for the patient.
bool CheckUnauditedPostings(DatabaseRef& db, const std::string& patientNumber);

// Charges not all settled: the question shows both sums, and on OK the
// settlement window opens for the patient.
bool CheckSettlementComplete(DatabaseRef& db, const std::string& patientNumber);

// The prescriptions of the patient in date order (dates compared as dates).
Answer<std::vector<std::string>> PatientPrescriptions(DatabaseRef& db, const std::string& patientNumber);

// How the checks reach outside, replaceable for tests.
// A wardpost function ("住院发药记帐" / "住院治疗记帐") called for a patient
// and prescription; by default the module wardpost in the program folder.
using WardPostCall = std::function<int(const std::string& function,
                                       const std::string& patientNumber,
                                       const std::string& prescription)>;
void SetWardPostCall(WardPostCall call);
// A business window of the library opened modally for a patient, named by its
// export ("住院费用核算", "住院费用结帐").
using PatientWindowOpener =
    std::function<int(const std::string& exportName, const std::string& patientNumber)>;
void SetPatientWindowOpener(PatientWindowOpener opener);

}  // namespace vx
