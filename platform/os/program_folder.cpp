#include "platform/os/program_folder.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

std::string& Named() {
  static std::string folder;
  return folder;
}

}  // namespace

// The folder the program has named for itself ("" when none). A program
// exports it (the link option of the platform library does that for every
// executable), so that each library it loads, with its own copy of this
// code, finds the program's folder there; it lives in the process alone and
// passes to no program this one starts.
extern "C" __attribute__((visibility("default"))) const char* vx_named_program_folder() {
  return Named().c_str();
}

namespace vx {
namespace {

using NamedFolder = const char* (*)();

NamedFolder ProgramsNamedFolder() {
  static const NamedFolder named = [] {
    void* found = ::dlsym(RTLD_DEFAULT, "vx_named_program_folder");
    return found ? reinterpret_cast<NamedFolder>(found) : &vx_named_program_folder;
  }();
  return named;
}

std::string ExecutableFolder() {
  std::string path = ProgramFilePath();
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string ProgramFilePath() {
  static const std::string path = [] {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
  }();
  return path;
}

std::string ProgramFileName() {
  std::string path = ProgramFilePath();
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProgramFolder() {
  if (!Named().empty()) return Named();
  if (const char* named = ProgramsNamedFolder()(); *named) return named;
  return ExecutableFolder();
}

void FixProgramFolder() {
  if (Named().empty()) Named() = ExecutableFolder();
}

void SetProgramFolder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  Named() = f;
}

std::string ProgramPath(const std::string& relative) {
  std::string folder = ProgramFolder();
  if (folder == "/") return "/" + relative;
  return folder + "/" + relative;
}

bool IsProgramFile(const std::string& relative) {
  struct stat st {};
  return ::stat(ProgramPath(relative).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace vx
