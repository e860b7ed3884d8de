#pragma once
// Calling an exported function of a module library in the program folder.
// Libraries are named by plain file names only (a stored "x.dll" loads
// "x.so"), the export must be defined by that library itself, and the library
// is unloaded as soon as the function returns, so each call loads it afresh.
#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// The calling contract of every module function: the caller's window handle,
// then three UTF-8 texts (connection reference, argument 3, argument 4). A
// callee treats a null text as "" and copies what it keeps.
extern "C" {
typedef int (*ModuleEntry)(intptr_t window, const char* connectionRef, const char* arg3,
                           const char* arg4);
}

// Results that stand for a failure, not for the called function's result.
constexpr int kModuleFileMissing = -1;   // empty, refused or missing file
constexpr int kModuleLoadFailed = -2;    // the file exists but does not load
constexpr int kModuleEntryMissing = -3;  // the library does not define the export

// The full path of a stored library name inside `folder`: nullopt for an empty
// name or one that holds "/", "\" or "..". A name ending in ".dll" (any case)
// names the ".so" of the same stem.
std::optional<std::string> ModuleLibraryPath(const std::string& folder,
                                             const std::string& storedName);

// Whether `storedName` in `folder` loads and defines `function`, without
// calling it: 0, or one of the three failure results above. The library is
// unloaded again.
int FindModuleExport(const std::string& folder, const std::string& storedName,
                     const std::string& function);

// Loads `storedName` from `folder`, calls `function` with the four arguments
// (fresh copies of the texts) and unloads the library: the function's result,
// or one of the three failure results above. Never calls foreign code on a
// failure.
int CallModuleFunction(const std::string& folder, const std::string& storedName,
                       const std::string& function, intptr_t window, const std::string& text2,
                       const std::string& text3, const std::string& text4);

// The same for an export that answers with a text (`const char* f(intptr_t,
// const char*, const char*, const char*)`, the pickers of the suite): the
// text is copied before the library is unloaded and lands in `answer` (""
// for a null answer). The result is 0 when the function was called, else one
// of the failure results (and `answer` is "").
int CallModuleTextFunction(const std::string& folder, const std::string& storedName,
                           const std::string& function, intptr_t first, const std::string& text2,
                           const std::string& text3, const std::string& text4,
                           std::string& answer);

// The same for an export that takes no arguments and returns nothing
// (`void f()`): 0 when it was called, else one of the failure results.
int CallModuleProcedure(const std::string& folder, const std::string& storedName,
                        const std::string& function);

}  // namespace vx
