#pragma once
// Values that each module (the desktop program, the inpatient library) keeps
// for itself, set by its initialisers at start-up.
#include <string>

namespace vx {

struct ModuleValues {
  std::string messageCaption;     // the system display name, title of plain boxes
  std::string programSetName;     // sent in the message-server sign-on
  std::string systemDisplayName;  // second copy kept for the sign-on
};

ModuleValues& Module();

}  // namespace vx
