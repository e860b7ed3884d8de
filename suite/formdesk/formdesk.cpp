// The document desk of the suite. 打开单据 opens the business window of one
// form (argument 3, the form's name) for a new document: it calls the export
// of that name of the inpatient library Vextodll in the program folder with
// the caller's window, the connection reference, an empty argument 3 (no
// patient is preset: the form's name is not a patient's number) and
// argument 4. A form the library has no window for is reported. The result
// is the window's own, or 0 when no window was opened.
#include <cstdint>
#include <string>

#include "platform/module/module_call.h"
#include "platform/os/program_folder.h"
#include "shared/messages.h"
#include "shared/qt_message_port.h"

namespace {

constexpr const char* kFormLibrary = "Vextodll.so";

std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" __attribute__((visibility("default"))) int 打开单据(intptr_t window,
                                                               const char* connectionRef,
                                                               const char* form,
                                                               const char* argument4) {
  vx::InstallQtMessagePort();
  const std::string name = Text(form);
  const int result = name.empty() ? vx::kModuleEntryMissing
                                  : vx::CallModuleFunction(vx::ProgramFolder(), kFormLibrary, name,
                                                           window, Text(connectionRef), "",
                                                           Text(argument4));
  if (result == vx::kModuleFileMissing || result == vx::kModuleLoadFailed ||
      result == vx::kModuleEntryMissing) {
    vx::ShowMessage("无法打开单据“" + name + "”：没有找到它的业务窗口！", 2);
    return 0;
  }
  return result;
}
