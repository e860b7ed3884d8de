#include "platform/os/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace vx {
namespace {
std::string& Override() {
  static std::string folder;
  return folder;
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
  if (!Override().empty()) return Override();
  // A test harness (or an operator running a tool against another folder) may
  // name the folder for every module of the process at once.
  if (const char* env = std::getenv("VX_PROGRAM_FOLDER"); env && *env) return env;
  std::string path = ProgramFilePath();
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void FixProgramFolder() {
  const char* env = std::getenv("VX_PROGRAM_FOLDER");
  if (!env || !*env) setenv("VX_PROGRAM_FOLDER", ProgramFolder().c_str(), 1);
}

void SetProgramFolder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  Override() = f;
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
