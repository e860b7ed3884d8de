#pragma once
// The library's entry: its fifteen exported functions, the two opening
// routines behind them and the registry of business windows they open.
//
// Each business window registers one runner under its form name; the runner
// creates the window, shows it modally and returns when it has been closed.
// Windows register in RegisterBusinessWindows (business_window_list.cpp),
// which the library's initialisation calls.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "inpatient/module_globals.h"

namespace vx {

enum class OpeningRoutine { Plain, ForPatient };

struct ExportedFunction {
  const char* exportName;  // as system_vextora.函数名称 holds it
  const char* formName;    // the registry key of the window it opens
  OpeningRoutine routine;
};

// The fifteen exports in ordinal order (index 0 is ordinal 1).
const std::array<ExportedFunction, 15>& ExportedFunctions();

using BusinessWindowRunner = std::function<void()>;

// Registers (or replaces) the runner of the window with this form name; an
// empty runner removes it.
void RegisterBusinessWindow(const std::string& formName, BusinessWindowRunner runner);
bool IsBusinessWindowRegistered(const std::string& formName);
// Registers the runner unless the form has one already: a runner put in
// place before the library's own list ran (a stand-in of a test) stays.
void AddBusinessWindow(const std::string& formName, BusinessWindowRunner runner);
// Adds every business window the library has (AddBusinessWindow).
void RegisterBusinessWindows();

// The opening routines, called by the exports and by business windows that
// open another one. `connectionRef` becomes databaseRefAddress (a text that
// is no decimal number gives 0); the window handle and argument 4 are not
// used. The window of `formName` runs modally; the result is 1 when a window
// was shown and 0 when the library has none of that form. A nested window
// (opened while another business window is open) leaves the opener's
// documentStored as it was.
int OpenBusinessWindow(const std::string& formName, intptr_t window,
                       const std::string& connectionRef, const std::string& argument3,
                       const std::string& argument4);
// The same after presetPatientNumber := patientNumber.
int OpenBusinessWindowForPatient(const std::string& formName, intptr_t window,
                                 const std::string& connectionRef,
                                 const std::string& patientNumber, const std::string& argument4);

// A business window opening another for a patient: the caller's window
// handle is not used, the connection reference is the library's own
// (ConnectionRefOfGlobals) and argument 4 is empty.
int OpenBusinessWindowForPatient(const std::string& formName, const std::string& patientNumber);

// databaseRefAddress of a connection reference text: its leading decimal
// number truncated to an integer, 0 when it has none.
intptr_t ConnectionRefAddress(const std::string& connectionRef);

// The body of export `ordinal` (1 to 15): copies the texts (null counts as
// ""), runs the library's initialisation when this is the outermost export
// call, and calls the export's opening routine. Outside a running
// QApplication no window can be shown, so nothing is opened (result 0).
int RunExport(int ordinal, intptr_t window, const char* connectionRef, const char* argument3,
              const char* argument4);

// The initialisation of the outermost export call: every global value as
// after loading, the message caption from lib/systeminfo.dat (a missing or
// unreadable file ends the program), the real message boxes when a
// QApplication runs, and the registry of business windows.
void InitialiseLibrary();

// How many export calls are running (nested ones included).
int ActiveExportCalls();

}  // namespace vx
