#include "platform/module/module_call.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <vector>

namespace vx {
namespace {

bool EndsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".dll";
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A text copy that lives for the duration of the call, NUL-terminated.
std::vector<char> CopyText(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return copy;
}

// dlsym on a library handle also finds symbols of the libraries it depends on
// (libc's "malloc", say); only a symbol that lies in the library itself counts.
bool DefinedByLibrary(void* handle, void* symbol) {
  struct link_map* libraryMap = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &libraryMap) != 0 || !libraryMap) return false;
  Dl_info info{};
  struct link_map* symbolMap = nullptr;
  if (::dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP) == 0)
    return false;
  return symbolMap == libraryMap;
}

}  // namespace

std::optional<std::string> ModuleLibraryPath(const std::string& folder,
                                             const std::string& storedName) {
  if (storedName.empty()) return std::nullopt;
  if (storedName.find('/') != std::string::npos || storedName.find('\\') != std::string::npos ||
      storedName.find("..") != std::string::npos)
    return std::nullopt;
  std::string file = storedName;
  if (EndsWithDll(file)) file = file.substr(0, file.size() - 4) + ".so";
  return folder + "/" + file;
}

namespace {

// A module library loaded for one call and unloaded when the call is over.
class LoadedExport {
 public:
  LoadedExport(const std::string& folder, const std::string& storedName,
               const std::string& function) {
    const std::optional<std::string> path = ModuleLibraryPath(folder, storedName);
    if (!path || !IsRegularFile(*path)) return;  // status_ stays kModuleFileMissing
    // RTLD_LOCAL keeps one module's symbols from resolving another's.
    handle_ = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      status_ = kModuleLoadFailed;
      return;
    }
    void* symbol = function.empty() ? nullptr : ::dlsym(handle_, function.c_str());
    if (!symbol || !DefinedByLibrary(handle_, symbol)) {
      status_ = kModuleEntryMissing;
      return;
    }
    symbol_ = symbol;
    status_ = 0;
  }
  ~LoadedExport() {
    if (handle_) ::dlclose(handle_);
  }
  LoadedExport(const LoadedExport&) = delete;
  LoadedExport& operator=(const LoadedExport&) = delete;

  // 0 when the export was found, else the call's failure code.
  int status() const { return status_; }
  template <typename F>
  F as() const {
    return reinterpret_cast<F>(symbol_);
  }

 private:
  void* handle_ = nullptr;
  void* symbol_ = nullptr;
  int status_ = kModuleFileMissing;
};

}  // namespace

int FindModuleExport(const std::string& folder, const std::string& storedName,
                     const std::string& function) {
  return LoadedExport(folder, storedName, function).status();
}

int CallModuleFunction(const std::string& folder, const std::string& storedName,
                       const std::string& function, intptr_t window, const std::string& text2,
                       const std::string& text3, const std::string& text4) {
  LoadedExport module(folder, storedName, function);
  if (module.status() != 0) return module.status();
  std::vector<char> copy2 = CopyText(text2);
  std::vector<char> copy3 = CopyText(text3);
  std::vector<char> copy4 = CopyText(text4);
  return module.as<ModuleEntry>()(window, copy2.data(), copy3.data(), copy4.data());
}

int CallModuleTextFunction(const std::string& folder, const std::string& storedName,
                           const std::string& function, intptr_t first, const std::string& text2,
                           const std::string& text3, const std::string& text4,
                           std::string& answer) {
  answer.clear();
  LoadedExport module(folder, storedName, function);
  if (module.status() != 0) return module.status();
  std::vector<char> copy2 = CopyText(text2);
  std::vector<char> copy3 = CopyText(text3);
  std::vector<char> copy4 = CopyText(text4);
  using TextEntry = const char* (*)(intptr_t, const char*, const char*, const char*);
  const char* text = module.as<TextEntry>()(first, copy2.data(), copy3.data(), copy4.data());
  // The text lives in the library: it is read before the library goes.
  if (text) answer = text;
  return 0;
}

int CallModuleProcedure(const std::string& folder, const std::string& storedName,
                        const std::string& function) {
  LoadedExport module(folder, storedName, function);
  if (module.status() != 0) return module.status();
  module.as<void (*)()>()();
  return 0;
}

}  // namespace vx
