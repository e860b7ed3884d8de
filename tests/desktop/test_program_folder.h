#pragma once
// A temporary program folder for the desktop and suite tests: the four local
// files under lib/, an embedded SQLite database with the tables these tests
// read, and copies of the module libraries they need. It becomes the program
// folder of the whole test process while it lives.
#include <string>

#include "platform/odbc/database_ref.h"

namespace vx::test {

class TestProgramFolder {
 public:
  explicit TestProgramFolder(const std::string& name);
  ~TestProgramFolder();
  TestProgramFolder(const TestProgramFolder&) = delete;
  TestProgramFolder& operator=(const TestProgramFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& relative) const { return path_ + "/" + relative; }

  void WriteSystemInfo(const std::string& name, const std::string& subtitle);
  void WriteUserInfo(const std::string& label, const std::string& login, const std::string& role);
  void WriteImages();
  // lib/Connect.dat naming the folder's SQLite database (kind 4).
  void WriteConnection();
  // The same with a database that cannot be opened.
  void WriteBrokenConnection();

  // The folder's database, opened on first use; `Exec` fails the test on error.
  DatabaseRef& db();
  void Exec(const std::string& sql);

  // Copies a library of `fromFolder` (default: the build's program folder).
  void CopyModule(const std::string& file, const std::string& fromFolder = "");

 private:
  std::string path_;
  DatabaseRef* db_ = nullptr;
};

// Adds an account (password stored as its hash).
void AddAccount(TestProgramFolder& folder, const std::string& login, const std::string& password,
                const std::string& role, const std::string& state = "正常");

// The "call|..." lines that the recorder fixture module wrote to `logFile`
// (each with its line end), without its "init" lines.
std::string RecordedCalls(const std::string& logFile);

}  // namespace vx::test
