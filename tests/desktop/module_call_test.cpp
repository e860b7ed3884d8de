// Loading and calling module libraries: every failure result, the arguments a
// found export receives, and one load (with its initialisation) per call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/module/module_call.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder holding a copy of the fixture library and a text file
// named like a library, and the log path is exported through VX_FIXTURE_LOG so the fixture's
// "init" and "call|" lines can be read back and compared verbatim.
class ModuleCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Setup stops here when the temporary folder has no path, so nothing is copied or written
    // relative to the working directory.
    ASSERT_FALSE(tmp.path().empty());
    folder = tmp.path();
    const char* fixtures = std::getenv("VX_FIXTURE_MODULE_DIR");
    ASSERT_NE(fixtures, nullptr);
    fs::copy_file(fs::path(fixtures) / "recorder_module.so", folder / "recorder_module.so");
    // notes.so exists but is not a library, which separates a load failure from a missing file.
    std::ofstream(folder / "notes.so") << "not a library\n";
    log = (folder / "calls.log").string();
    ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  }

  std::string Log() const { return vx::testing::ReadFile(log); }

  vx::testing::TempDir tmp{"vx_module_call"};
  fs::path folder;
  std::string log;
};

// Every failing case must give the same code from both entry points, and no case may reach the
// export.
TEST_F(ModuleCallTest, FailuresGiveTheirResultAndCallNothing) {
  struct Case {
    const char* library;
    const char* function;
    int result;
  } cases[] = {
      {"", "记录参数", vx::kModuleFileMissing},
      {"missing.so", "记录参数", vx::kModuleFileMissing},
      {"../recorder_module.so", "记录参数", vx::kModuleFileMissing},
      {"sub/recorder_module.so", "记录参数", vx::kModuleFileMissing},
      {"sub\\recorder_module.so", "记录参数", vx::kModuleFileMissing},
      {"notes.so", "记录参数", vx::kModuleLoadFailed},
      {"notes.dll", "记录参数", vx::kModuleLoadFailed},
      {"recorder_module.so", "没有这个函数", vx::kModuleEntryMissing},
      {"recorder_module.so", "", vx::kModuleEntryMissing},
      {"recorder_module.so", "malloc", vx::kModuleEntryMissing},  // defined by libc only
      {"recorder_module.so", "printf", vx::kModuleEntryMissing},
  };
  // The cases cover an empty name and names with a parent or separator part, all reported as a
  // missing file. A ".dll" name maps to the ".so" of the same stem. Symbols that libc defines but
  // the fixture does not are reported missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " / " + c.function);
    EXPECT_EQ(vx::CallModuleFunction(folder.string(), c.library, c.function, 7, "a", "b", "c"),
              c.result);
    EXPECT_EQ(vx::FindModuleExport(folder.string(), c.library, c.function), c.result);
  }
  // Only "call|" is searched for, because the cases that do load the library may still log its
  // "init" line.
  EXPECT_EQ(Log().find("call|"), std::string::npos);
  // Found, and still not called.
  EXPECT_EQ(vx::FindModuleExport(folder.string(), "recorder_module.dll", "记录参数"), 0);
  EXPECT_EQ(Log().find("call|"), std::string::npos);
}

// The wide first number and the long numeric string must arrive unchanged. An empty fourth
// argument leaves the line ending in "|".
TEST_F(ModuleCallTest, FoundExportReceivesItsFourArguments) {
  EXPECT_EQ(vx::CallModuleFunction(folder.string(), "recorder_module.so", "记录参数",
                                   123456789012345, "140737488355328", "住院号", ""),
            42);
  // A stored ".dll" name loads the ".so" of the same stem.
  EXPECT_EQ(vx::CallModuleFunction(folder.string(), "recorder_module.DLL", "记录参数", 1, "", "",
                                   "四"),
            42);
  // Two "init" lines for two calls: each call loads the library again, even the one named ".DLL".
  EXPECT_EQ(Log(),
            "init\ncall|123456789012345|140737488355328|住院号|\n"
            "init\ncall|1|||四\n");
}

TEST_F(ModuleCallTest, EachCallLoadsAndInitialisesTheLibraryAgain) {
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(vx::CallModuleFunction(folder.string(), "recorder_module.so", "记录参数", 0, "", "",
                                      ""),
              42);
  EXPECT_EQ(Log(), "init\ncall|0|||\ninit\ncall|0|||\n");
}

// The "查询一次" export returns 7 and logs no call line. So the second "init" shows that the library
// was loaded again and its initialisation ran again.
TEST_F(ModuleCallTest, ALibraryThatRanAQueryIsLoadedAfreshAtItsNextCall) {
  // Nothing the database layer keeps may hold the library in the process.
  const std::string file = (folder / "query.db").string();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(vx::CallModuleFunction(folder.string(), "recorder_module.so", "查询一次", 0, "", file, ""), 7);
  EXPECT_EQ(Log(), "init\ninit\n");
}

// The ".dll" suffix becomes ".so" and ".so" is kept. Any "..", an absolute path or an empty name
// gives no path.
TEST(ModuleLibraryPath, PlainNamesOnly) {
  EXPECT_EQ(vx::ModuleLibraryPath("/p", "Vextodll.dll"), "/p/Vextodll.so");
  EXPECT_EQ(vx::ModuleLibraryPath("/p", "passgate.so"), "/p/passgate.so");
  EXPECT_EQ(vx::ModuleLibraryPath("/p", "a..b.so"), std::nullopt);
  EXPECT_EQ(vx::ModuleLibraryPath("/p", "/etc/x.so"), std::nullopt);
  EXPECT_EQ(vx::ModuleLibraryPath("/p", ""), std::nullopt);
}

}  // namespace
