// vxsetup as an operator runs it on a program folder that holds data: two
// commands at once, a command cut short at each of its steps, --force over
// rows. After each scenario every row and every file of the folder is still
// there and opens, and nothing a command made on the way is left beside
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "shared/settings.h"
#include "tests/support/cut_short.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using vx::testing::HeldCommand;
using vx::testing::RunResult;

const char kBusy[] = "another vxsetup command is working on";

// A program folder with rows of its own (a marker beside the demo data) and
// the signed-in user's file, made by a copy of the tool that has only a
// small desktop program beside it to deliver.
class OperatorScenarios : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    const std::string bin = tmp_.file("bin");
    fs::create_directory(bin);
    tool_ = bin + "/vxsetup";
    cutShort_ = bin + "/vxsetup_cut_short";
    fs::copy_file(std::string(std::getenv("VX_BIN_DIR")) + "/vxsetup", tool_);
    fs::copy_file(VX_CUT_SHORT_TOOL, cutShort_);
    vx::testing::WriteFile(bin + "/vx_his", "program");
  }

  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), tool_);
    return vx::testing::RunProgram(std::move(args));
  }

  // A new folder as an operator would have it (with an error in its log),
  // and what it holds then.
  std::map<std::string, std::string> MakeFolder() {
    std::map<std::string, std::string> none;
    fs::remove_all(folder_);
    const vx::Record error = {
        {vx::DataValue::Text, "clerk"}, {vx::DataValue::Text, "2024-1-1 8:00:00"}, {vx::DataValue::Text, "失败"}};
    if (Run({"init", folder_, "--demo"}).code != 0 ||
        Run({"sql", folder_, "insert into system_info ([项目],[项目值]) values ('marker','precious')"}).code != 0 ||
        Run({"set-user", folder_, "clerk", "住院收费员"}).code != 0 ||
        vx::AppendRecord(folder_ + "/lib/errorlog.dat", std::nullopt, error) != vx::DataFileStatus::Ok)
      return none;
    return Holds();
  }

  // What the folder holds, as the system reads it: the path of every file
  // and folder (the deliverables', the settings' and the database's by
  // name), every file under lib/ as it opens under the folder's secret, and
  // the rows of the accounts and of the system's own table.
  std::map<std::string, std::string> Holds() {
    std::map<std::string, std::string> out;
    const std::string secret =
        vx::ReadSetting(folder_ + "/sysset.ini", "security", "datafile_password", vx::kDefaultDataFilePassword);
    for (const auto& e : fs::recursive_directory_iterator(folder_)) {
      const std::string name = fs::relative(e.path(), folder_).string();
      out[name] = e.is_directory() ? "folder" : "file";
      if (!name.starts_with("lib/") || !e.is_regular_file()) continue;
      std::vector<vx::DataValue> values;
      vx::RecordTableContent table;
      std::string& what = out[name];
      if (vx::ReadAnyProtectedValues(e.path().string(), secret, values) == vx::DataFileStatus::Ok) {
        // The first value of lib/Connect.dat is the last connection string,
        // which a connection writes and init empties.
        if (name == "lib/Connect.dat" && !values.empty()) values.erase(values.begin());
        for (const vx::DataValue& v : values) what += "|" + v.data;
      } else if (vx::ReadRecordTable(e.path().string(), secret, table) == vx::DataFileStatus::Ok ||
                 vx::ReadRecordTable(e.path().string(), std::nullopt, table) == vx::DataFileStatus::Ok) {
        what += " of " + std::to_string(table.records.size()) + " records";
      } else {
        what = "a file that does not open";
      }
    }
    out["accounts"] = Run({"sql", folder_, "select [登陆名] from system_password order by [登陆名]"}).out;
    out["system_info"] = Run({"sql", folder_, "select [项目],[项目值] from system_info order by [ID]"}).out;
    return out;
  }

  // Every difference between what the folder holds now and `before`.
  void ExpectHolds(const std::map<std::string, std::string>& before) {
    const std::map<std::string, std::string> after = Holds();
    for (const auto& [name, what] : before)
      if (!after.count(name) || after.at(name) != what)
        ADD_FAILURE() << name << ": " << what << " -> " << (after.count(name) ? after.at(name) : "gone");
    for (const auto& [name, what] : after)
      if (!before.count(name)) ADD_FAILURE() << name << " is new: " << what;
  }

  // Runs the command cut short at its first rename, then at its second, and
  // so on until it ends by itself; after each, another command runs on the
  // folder, which then holds what it held `before`. How many steps it had.
  int CutShortAtEachStep(const std::vector<std::string>& args, const std::map<std::string, std::string>& before) {
    int step = 1;
    for (; step < 100 && vx::testing::CutShort(args, "", step, cutShort_) == 137; ++step) {
      SCOPED_TRACE("cut short at rename " + std::to_string(step));
      const RunResult next = Run({"sql", folder_, "select count([ID]) from system_info"});
      EXPECT_EQ(next.code, 0) << next.err;
      ExpectHolds(before);
    }
    return step - 1;
  }

  vx::testing::TempDir tmp_{"vx_operator"};
  std::string tool_, cutShort_, folder_ = tmp_.file("his");
};

// Each scenario runs on a folder of its own and leaves it holding what it
// held before.
TEST_F(OperatorScenarios, TheFolderKeepsWhatItHolds) {
  struct Scenario {
    const char* what;
    std::function<void(const std::map<std::string, std::string>& before)> act;
  };
  const Scenario scenarios[] = {
      {"init --force over rows",
       [&](const auto& before) {
         const RunResult r = Run({"init", folder_, "--force"});
         EXPECT_EQ(r.code, 0) << r.err;
       }},
      {"init --force --demo over rows: the demo goes only into empty tables",
       [&](const auto& before) {
         const RunResult r = Run({"init", folder_, "--force", "--demo"});
         EXPECT_EQ(r.code, 1);
         EXPECT_NE(r.err.find("holds rows already"), std::string::npos) << r.err;
       }},
      {"two re-seals under new keys at once",
       [&](const auto& before) {
         HeldCommand first({"reseal", folder_, "--new-key"}, "sysset.ini", 2, cutShort_);
         ASSERT_TRUE(first.held());
         const RunResult second = Run({"reseal", folder_, "--new-key"});
         EXPECT_EQ(second.code, 1);
         EXPECT_NE(second.err.find(kBusy), std::string::npos) << second.err;
         const RunResult r = first.finish();
         EXPECT_EQ(r.code, 0) << r.err;
       }},
      {"every command that writes the folder while a re-seal works on it",
       [&](const auto& before) {
         HeldCommand reseal({"reseal", folder_, "--new-key"}, "sysset.ini", 2, cutShort_);
         ASSERT_TRUE(reseal.held());
         const std::vector<std::vector<std::string>> others = {
             {"init", folder_, "--force"},
             {"schema", folder_},
             {"sql", folder_, "insert into system_info ([项目],[项目值]) values ('intruder','x')"},
             {"add-user", folder_, "lisi", "护士"},
             {"set-user", folder_, "admin", "管理员"},
             {"reseal", folder_}};
         for (const auto& args : others) {
           const RunResult r = Run(args);
           EXPECT_EQ(r.code, 1) << args[0];
           EXPECT_NE(r.err.find(kBusy), std::string::npos) << args[0] << ": " << r.err;
         }
         const RunResult r = reseal.finish();
         EXPECT_EQ(r.code, 0) << r.err;
       }},
      {"a re-seal while each other command works on the folder",
       [&](const auto& before) {
         // Each held just after it took the folder's lock; none changes
         // what the folder holds.
         const std::vector<std::vector<std::string>> others = {
             {"init", folder_, "--force"},
             {"schema", folder_},
             {"sql", folder_, "select count([ID]) from system_info"},
             {"add-user", folder_, "lisi", "护士"},
             {"set-user", folder_, "clerk", "住院收费员"}};
         for (const auto& args : others) {
           HeldCommand other(args, "", 1, cutShort_);
           ASSERT_TRUE(other.held()) << args[0] << " took no lock";
           const RunResult r = Run({"reseal", folder_, "--new-key"});
           EXPECT_EQ(r.code, 1) << args[0];
           EXPECT_NE(r.err.find(kBusy), std::string::npos) << args[0] << ": " << r.err;
           other.finish();
         }
       }},
      {"a second init of a folder the first is making",
       [&](const auto& before) {
         const std::string made = tmp_.file("new");
         HeldCommand first({"init", made}, "sysset.ini", 1, cutShort_);
         ASSERT_TRUE(first.held());
         const RunResult second = Run({"init", made});
         EXPECT_EQ(second.code, 1);
         EXPECT_NE(second.err.find(kBusy), std::string::npos) << second.err;
         const RunResult r = first.finish();
         EXPECT_EQ(r.code, 0) << r.err;
         EXPECT_EQ(Run({"sql", made, "select count([ID]) from system_info"}).out, "0\n");
         EXPECT_EQ(Run({"show", made + "/lib/Connect.dat"}).code, 0);
       }},
      {"init --force cut short at each step, then another command",
       [&](const auto& before) { EXPECT_GT(CutShortAtEachStep({"init", folder_, "--force"}, before), 10); }},
      {"a re-seal under a new key cut short at each step, then another command",
       [&](const auto& before) { EXPECT_GT(CutShortAtEachStep({"reseal", folder_, "--new-key"}, before), 6); }},
      {"set-user cut short, then another command",
       [&](const auto& before) {
         ASSERT_EQ(vx::testing::CutShort({"set-user", folder_, "admin", "管理员"}, "", 1, cutShort_), 137);
         const RunResult next = Run({"sql", folder_, "select count([ID]) from system_info"});
         EXPECT_EQ(next.code, 0) << next.err;
       }},
      {"a re-seal whose old file cannot be removed",
       [&](const auto& before) {
         HeldCommand reseal({"reseal", folder_, "--new-key"}, "sysset.ini", 2, cutShort_);
         ASSERT_TRUE(reseal.held());
         const std::string kept = folder_ + "/lib/userinfo.dat.reseal-old";
         ASSERT_TRUE(fs::remove(kept));
         fs::create_directories(kept + "/in the way");
         const RunResult r = reseal.finish();
         EXPECT_EQ(r.code, 1);
         EXPECT_NE(r.err.find(kept), std::string::npos) << r.err;
         fs::remove_all(kept);
         const RunResult next = Run({"sql", folder_, "select count([ID]) from system_info"});
         EXPECT_EQ(next.code, 0) << next.err;
       }},
      {"init --force whose undo fails",
       [&](const auto& before) {
         // The new lib/Connect.dat is not put in place, nor the old one back.
         const RunResult r =
             vx::testing::FailingRenames({"init", folder_, "--force"}, "his/lib/Connect.dat", 1, cutShort_);
         EXPECT_EQ(r.code, 1);
         EXPECT_NE(r.err.find(".replaced"), std::string::npos) << r.err;
         const RunResult next = Run({"sql", folder_, "select count([ID]) from system_info"});
         EXPECT_EQ(next.code, 0) << next.err;
       }},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    const std::map<std::string, std::string> before = MakeFolder();
    ASSERT_FALSE(before.empty());
    s.act(before);
    ExpectHolds(before);
  }
}

}  // namespace
