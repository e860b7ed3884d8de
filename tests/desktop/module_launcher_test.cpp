// Launching registered modules: the registry row decides library, function and
// default arguments, the last of duplicate rows wins, and a missing row or
// library launches nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "desktop/module_launcher.h"
#include "shared/sql_text.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"

namespace {

// Each test copies the fixture library into its own program folder and points VX_FIXTURE_LOG at a
// log there.
class LaunchModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.CopyModule("recorder_module.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
    log = folder.file("calls.log");
    ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  }
  // Adds one registry row. Every value goes through vx::Quote, so a quote in a name or identity
  // stays part of the stored value.
  void Register(const std::string& name, const std::string& id, const std::string& library,
                const std::string& function, const std::string& arg3, const std::string& arg4) {
    folder.Exec("insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],"
                "[第三参数],[第四参数]) values (" +
                vx::Quote(name) + "," + vx::Quote(id) + "," + vx::Quote(library) + "," +
                vx::Quote(function) + "," + vx::Quote(arg3) + "," + vx::Quote(arg4) + ")");
  }
  std::string Calls() const { return vx::test::RecordedCalls(log); }

  vx::test::TestProgramFolder folder{"launch_module"};
  std::string log;
};

// The first launch gives only the second argument, so the row's defaults fill the third and
// fourth. The second gives no second argument and overrides both defaults, which gives
// "call|99||给定三|给定四".
TEST_F(LaunchModuleTest, RegistryRowDecidesWhatIsCalled) {
  Register("发起事务", "10000001", "recorder_module.dll", "记录参数", "默认三", "默认四");
  vx::LaunchModule(folder.db(), "发起事务", "10000001", 99, std::string("12345"));
  vx::LaunchModule(folder.db(), "发起事务", "10000001", 99, std::nullopt, std::string("给定三"),
                   std::string("给定四"));
  EXPECT_EQ(Calls(), "call|99|12345|默认三|默认四\ncall|99||给定三|给定四\n");
}

// Both rows share the same name and identity. The one inserted later decides the library and the
// default argument.
TEST_F(LaunchModuleTest, LastOfDuplicateRowsWins) {
  Register("提醒管理", "10000005", "missing.so", "记录参数", "一", "");
  Register("提醒管理", "10000005", "recorder_module.so", "记录参数", "二", "");
  const auto row = vx::test::Reached(vx::FindModuleRegistration(folder.db(), "提醒管理", "10000005"));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->libraryFile, "recorder_module.so");
  EXPECT_EQ(row->defaultArgument3, "二");
  vx::LaunchModule(folder.db(), "提醒管理", "10000005", 1);
  EXPECT_EQ(Calls(), "call|1||二|\n");
}

// The rows use an empty library, an absent export and a library name with a parent part. An
// unregistered name and an identity built to widen a query must find nothing either, so no call
// line appears.
TEST_F(LaunchModuleTest, NothingIsCalledWithoutAUsableRow) {
  Register("邮件中心", "10000008", "", "记录参数", "", "");
  Register("监控中心", "10000009", "recorder_module.so", "没有这个函数", "", "");
  Register("视频会议", "10000007", "../recorder_module.so", "记录参数", "", "");
  Register("O'Brien", "1' or '1'='1", "recorder_module.so", "记录参数", "", "");
  vx::LaunchModule(folder.db(), "邮件中心", "10000008", 1);
  vx::LaunchModule(folder.db(), "监控中心", "10000009", 1);
  vx::LaunchModule(folder.db(), "视频会议", "10000007", 1);
  vx::LaunchModule(folder.db(), "未注册", "1", 1);
  vx::LaunchModule(folder.db(), "发送信息", "1' or '1'='1", 1);  // a quote stays a value
  EXPECT_EQ(Calls(), "");
  // The quoted key still finds its own row.
  vx::LaunchModule(folder.db(), "O'Brien", "1' or '1'='1", 3);
  EXPECT_EQ(Calls(), "call|3|||\n");
}

// The codes are -1 for an empty name, -2 for a file that is not a library and -3 for an export the
// library does not define. Otherwise the export's own result comes back, here 42.
TEST_F(LaunchModuleTest, ExportResultsAndFailuresOfCallModuleExport) {
  std::ofstream(folder.file("text.so")) << "plain text\n";
  EXPECT_EQ(vx::CallModuleExport("", "记录参数", 0), -1);
  EXPECT_EQ(vx::CallModuleExport("text.so", "记录参数", 0), -2);
  EXPECT_EQ(vx::CallModuleExport("recorder_module.so", "free", 0), -3);
  EXPECT_EQ(vx::CallModuleExport("recorder_module.so", "记录参数", 0), 42);
}

}  // namespace
