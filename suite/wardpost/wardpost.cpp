// The ward posting module of the suite: 住院发药记帐 and 住院治疗记帐 post the
// drug or treatment items of one issued e-prescription of a patient
// (argument 3 the 住院号, argument 4 the 处方号). They work on the caller's
// connection named by the connection reference, or on a connection of their
// own from lib/Connect.dat when the reference names none. The result is the
// number of lines posted.
#include <cstdint>
#include <string>

#include "platform/odbc/database_ref.h"
#include "shared/database_connection.h"
#include "shared/qt_message_port.h"
#include "suite/wardpost/prescription_posting.h"

namespace {

int Post(const char* connectionRef, const char* patient, const char* prescription,
         const char* category) {
  // A failed write shows the error dialog as a real box, like the caller's.
  vx::InstallQtMessagePort();
  vx::DatabaseRef own;
  vx::DatabaseRef* db = vx::CallerOrOwnDatabase(connectionRef, own, "wardpost");
  if (!db) return 0;
  return vx::PostPrescriptionItems(*db, patient ? patient : "", prescription ? prescription : "",
                                   category)
      .posted;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 住院发药记帐(intptr_t window,
                                                                  const char* connectionRef,
                                                                  const char* patient,
                                                                  const char* prescription) {
  return Post(connectionRef, patient, prescription, "药品");
}

extern "C" __attribute__((visibility("default"))) int 住院治疗记帐(intptr_t window,
                                                                  const char* connectionRef,
                                                                  const char* patient,
                                                                  const char* prescription) {
  return Post(connectionRef, patient, prescription, "医疗");
}
