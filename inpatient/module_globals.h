#pragma once
// The inpatient library's global values: one set per loaded library, shared
// by every window it opens, nested windows included. The host frees the
// library after each call, but unloading may leave a C++ library mapped, so
// the outermost export call puts every value back to its loaded state itself
// (ResetModuleGlobals) instead of relying on a fresh load.
#include <cstdint>
#include <string>

#include "platform/odbc/database_ref.h"

namespace vx {

// A number claim that met a held number lock and waits in the countdown
// window: the connection and form it retries on, the number the countdown
// obtained ("" until then) and the countdown's timer period.
struct NumberRetryState {
  DatabaseRef* database = nullptr;
  std::string formName;
  std::string result;
  int periodMs = 0;
};

// The arguments and the result of the object picker window.
struct ObjectPickState {
  std::string kind;
  std::string typedText;
  std::string result;
  bool unreachable = false;  // the objects could not be read
};

struct ModuleGlobals {
  // The host's ConnectionRef as a number; its decimal text is what the
  // library hands to outside modules and nested windows.
  intptr_t databaseRefAddress = 0;
  // The 住院号 handed to OpenBusinessWindowForPatient; the window opened
  // looks it up when it is created.
  std::string presetPatientNumber;
  // 0: the document in the open business window is new; 1: stored or opened.
  int documentStored = 0;
  NumberRetryState numberRetry;
  ObjectPickState objectPick;
};

ModuleGlobals& Globals();

// Every value as after loading: the members above, the shared module values
// (message caption, program identity) and the busy window's buttons. The
// error dialog's texts need no reset: each dialog writes them before it reads
// them.
void ResetModuleGlobals();

// The decimal text of databaseRefAddress, the connection reference handed on.
std::string ConnectionRefOfGlobals();

}  // namespace vx
