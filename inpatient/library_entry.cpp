#include "inpatient/library_entry.h"

#include <QApplication>
#include <charconv>
#include <map>

#include "inpatient/form_names.h"
#include "inpatient/module_globals.h"
#include "inpatient/retry_countdown_window.h"
#include "shared/busy_window.h"
#include "shared/local_files.h"
#include "shared/qt_message_port.h"

namespace vx {
namespace {

std::map<std::string, BusinessWindowRunner>& Registry() {
  static std::map<std::string, BusinessWindowRunner> registry;
  return registry;
}

int g_exportDepth = 0;
int g_windowDepth = 0;

std::string CopyText(const char* text) { return text ? std::string(text) : std::string(); }

int RunWindow(const std::string& formName) {
  auto it = Registry().find(formName);
  if (it == Registry().end() || !it->second) return 0;
  // A nested window sets documentStored for its own document; its opener
  // goes on with the value it had (the nested value would make the opener
  // update a document it never stored, or insert one twice).
  const bool nested = g_windowDepth > 0;
  const int openerStored = Globals().documentStored;
  ++g_windowDepth;
  // Copied: a window may register or replace runners while it is open.
  BusinessWindowRunner runner = it->second;
  runner();
  --g_windowDepth;
  if (nested) Globals().documentStored = openerStored;
  return 1;
}

}  // namespace

const std::array<ExportedFunction, 15>& ExportedFunctions() {
  static const std::array<ExportedFunction, 15> table = {{
      {"出院登记", kDischargeRegistrationForm, OpeningRoutine::Plain},
      {"出院通知", kDischargeNoticeForm, OpeningRoutine::Plain},
      {"床位调整", kBedTransferForm, OpeningRoutine::Plain},
      {"入院登记", kAdmissionRegistrationForm, OpeningRoutine::Plain},
      {"现金流量表", kCashFlowForm, OpeningRoutine::Plain},
      {"押金催费", kDepositReminderForm, OpeningRoutine::ForPatient},
      {"押金收取", kDepositCollectionForm, OpeningRoutine::ForPatient},
      {"押金退费", kDepositRefundForm, OpeningRoutine::ForPatient},
      {"预付押金", kDepositCollectionForm, OpeningRoutine::Plain},
      {"住院登记", kAdmissionRegistrationForm, OpeningRoutine::Plain},
      {"住院费用核算", kChargeAuditForm, OpeningRoutine::ForPatient},
      {"住院费用结帐", kSettlementForm, OpeningRoutine::ForPatient},
      {"住院解锁", kInpatientUnlockForm, OpeningRoutine::Plain},
      {"住院锁定", kInpatientLockForm, OpeningRoutine::Plain},
      {"住院通知", kAdmissionNoticeForm, OpeningRoutine::Plain},
  }};
  return table;
}

void RegisterBusinessWindow(const std::string& formName, BusinessWindowRunner runner) {
  if (runner)
    Registry()[formName] = std::move(runner);
  else
    Registry().erase(formName);
}

void AddBusinessWindow(const std::string& formName, BusinessWindowRunner runner) {
  if (!IsBusinessWindowRegistered(formName)) RegisterBusinessWindow(formName, std::move(runner));
}

bool IsBusinessWindowRegistered(const std::string& formName) {
  auto it = Registry().find(formName);
  return it != Registry().end() && it->second;
}

intptr_t ConnectionRefAddress(const std::string& connectionRef) {
  // Read as integer digits, not through a double: an address may need all 64
  // bits. A fraction is cut off; a negative, overflowing or absent number is 0.
  size_t i = connectionRef.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  if (connectionRef[i] == '+') ++i;
  uint64_t value = 0;
  const char* first = connectionRef.data() + i;
  const char* last = connectionRef.data() + connectionRef.size();
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end == first) return 0;
  return static_cast<intptr_t>(value);
}

int OpenBusinessWindow(const std::string& formName, intptr_t /*window*/,
                       const std::string& connectionRef, const std::string& /*argument3*/,
                       const std::string& /*argument4*/) {
  Globals().databaseRefAddress = ConnectionRefAddress(connectionRef);
  return RunWindow(formName);
}

int OpenBusinessWindowForPatient(const std::string& formName, intptr_t window,
                                 const std::string& connectionRef,
                                 const std::string& patientNumber, const std::string& argument4) {
  Globals().presetPatientNumber = patientNumber;
  return OpenBusinessWindow(formName, window, connectionRef, patientNumber, argument4);
}

int OpenBusinessWindowForPatient(const std::string& formName, const std::string& patientNumber) {
  return OpenBusinessWindowForPatient(formName, 0, ConnectionRefOfGlobals(), patientNumber, "");
}

void InitialiseLibrary() {
  ResetModuleGlobals();
  InitMessageCaption();
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) InstallQtMessagePort();
  RegisterBusinessWindows();
  InstallRetryCountdown();
}

int ActiveExportCalls() { return g_exportDepth; }

int RunExport(int ordinal, intptr_t window, const char* connectionRef, const char* argument3,
              const char* argument4) {
  if (ordinal < 1 || ordinal > static_cast<int>(ExportedFunctions().size())) return 0;
  const ExportedFunction& entry = ExportedFunctions()[ordinal - 1];
  const std::string ref = CopyText(connectionRef);
  const std::string arg3 = CopyText(argument3);
  const std::string arg4 = CopyText(argument4);

  if (g_exportDepth == 0) InitialiseLibrary();
  ++g_exportDepth;
  int result = 0;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    result = entry.routine == OpeningRoutine::ForPatient
                 ? OpenBusinessWindowForPatient(entry.formName, window, ref, arg3, arg4)
                 : OpenBusinessWindow(entry.formName, window, ref, arg3, arg4);
  } else {
    // Without a QApplication no window can be shown; the call still stores
    // what an opening would, so that it behaves alike up to the window.
    if (entry.routine == OpeningRoutine::ForPatient) Globals().presetPatientNumber = arg3;
    Globals().databaseRefAddress = ConnectionRefAddress(ref);
  }
  --g_exportDepth;
  // The library may be unloaded once the call returns: nothing built by its
  // code stays behind.
  if (g_exportDepth == 0) ReleaseBusyWindow();
  return result;
}

}  // namespace vx
