// The form printer of the suite: 打印表单 prints one business document
// (argument 3 the form name, argument 4 its number) as a PDF in the program
// folder's print/ folder. It reads the document on the caller's connection
// named by the connection reference, or on a connection of its own from
// lib/Connect.dat when the reference names none, and tells the user where the
// file went. The result is 1 when the document was printed, 0 when it was not
// found or could not be written (the user is told that as well).
#include <cstdint>
#include <string>

#include "platform/odbc/database_ref.h"
#include "shared/database_connection.h"
#include "shared/qt_message_port.h"
#include "suite/formprint/form_document.h"

extern "C" __attribute__((visibility("default"))) int 打印表单(intptr_t /*window*/,
                                                               const char* connectionRef,
                                                               const char* formName,
                                                               const char* number) {
  const std::string form = formName ? formName : "";
  const std::string documentNumber = number ? number : "";
  vx::DatabaseRef own;
  vx::DatabaseRef* db = vx::CallerOrOwnDatabase(connectionRef, own, "formprint");
  if (!db) return 0;
  vx::InstallQtMessagePort();
  return vx::PrintFormDocument(*db, form, documentNumber);
}
