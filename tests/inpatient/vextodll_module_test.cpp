// The built Vextodll.so as the desktop loads it: copied into a program
// folder and called through the module call, once per load.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "inpatient/library_entry.h"
#include "platform/module/module_call.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/run_program.h"

namespace {

class VextodllModule : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteSystemInfo("康复医院信息系统", "sub");
    folder_.CopyModule("Vextodll.so");
  }
  vx::test::TestProgramFolder folder_{"vextodll_module"};
};

TEST_F(VextodllModule, EveryExportResolvesAndReturns) {
  // Called as the registry stores it (a ".dll" name); without a running
  // QApplication no window can be shown, so each returns at once.
  for (const auto& e : vx::ExportedFunctions()) {
    EXPECT_EQ(vx::CallModuleFunction(folder_.path(), "Vextodll.dll", e.exportName, 0, "1", "ZY1",
                                     ""),
              0)
        << e.exportName;
  }
}

TEST_F(VextodllModule, ExportsOnlyItsFifteenFunctions) {
  void* library = dlopen(folder_.file("Vextodll.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const auto& e : vx::ExportedFunctions()) {
    auto entry = reinterpret_cast<vx::ModuleEntry>(dlsym(library, e.exportName));
    ASSERT_NE(entry, nullptr) << e.exportName;
    EXPECT_EQ(entry(0, nullptr, nullptr, nullptr), 0) << e.exportName;  // null texts
  }
  for (const char* internal :
       {"_ZN2vx9RunExportEilPKcS1_S1_", "_ZN2vx7GlobalsEv", "_ZN2vx18NextDocumentNumberERNS_11DatabaseRefERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi",
        "_Z23qInitResources_vx_formsv", "_ZN2vx11ShowMessageERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt8optionalIiE"})
    EXPECT_EQ(dlsym(library, internal), nullptr) << internal;
  dlclose(library);
}

TEST_F(VextodllModule, InitialisationRunsAgainOnTheFirstCallAfterEachLoad) {
  // The second load must read lib/systeminfo.dat again, even where the
  // library stayed mapped between the loads: without the file it ends the
  // host with the file's coded message.
  const std::string folder = folder_.path();
  const std::string systemInfo = folder_.file("lib/systeminfo.dat");
  EXPECT_EXIT(
      {
        if (vx::CallModuleFunction(folder, "Vextodll.dll", "住院通知", 0, "", "", "") != 0)
          std::exit(3);
        std::filesystem::remove(systemInfo);
        vx::CallModuleFunction(folder, "Vextodll.dll", "住院通知", 0, "", "", "");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "错误代码：SYSTEMO");
}

TEST_F(VextodllModule, OpensItsWindowAgainAfterAReloadInAHostWithoutTheFormLoader) {
  // The desktop builds forms itself, so the form loader stays in its process
  // between two module calls. A host that does not (widgets only) sees the
  // library and everything it brought unloaded after each call; the second
  // call must open its window as well as the first did.
  folder_.WriteUserInfo("住院", "tester", "住院收费员");
  folder_.WriteConnection();
  const char* host = std::getenv("VX_WIDGETS_ONLY_HOST");
  ASSERT_NE(host, nullptr);
  for (const char* name : {"现金流量表", "住院通知"}) {
    const vx::testing::RunResult run =
        vx::testing::RunProgram({host, folder_.path(), "Vextodll.dll", name});
    EXPECT_EQ(run.code, 0) << name << "\n" << run.err;
  }
}

TEST_F(VextodllModule, ListsPaintAgainWhenTheLibraryComesBackElsewhere) {
  // Nothing of the library may outlive its call in the process (a type of
  // its own in Qt's registry, a handler). The host keeps the range the first
  // load spanned, so the second load lands elsewhere and a pointer left into
  // the first faults; in both calls it paints the window's two lists, whose
  // headers ask the list for their alignments.
  folder_.WriteUserInfo("住院", "tester", "住院收费员");
  folder_.WriteConnection();
  const char* host = std::getenv("VX_WIDGETS_ONLY_HOST");
  ASSERT_NE(host, nullptr);
  const vx::testing::RunResult run =
      vx::testing::RunProgram({host, folder_.path(), "Vextodll.dll", "现金流量表"});
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("call 1: 2 lists painted"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("call 2: 2 lists painted"), std::string::npos) << run.out;
}

}  // namespace
