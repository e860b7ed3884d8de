/*
 * Builds a throwaway program folder for one test and tears it down again. The constructor makes a
 * per-process folder under the system temp directory with a lib/ subfolder and registers it as the
 * program folder; the destructor closes the database, clears that registration and deletes the
 * folder. The Write* methods store the lib/ data files through WriteProtectedValues under the
 * datafile password from the security settings, and the connection file's fields are also
 * encrypted with the cipher key. db() opens the folder's SQLite file on first call and creates
 * every table in kTables, so Exec, AddAccount and the tests' queries all share that one lazily
 * opened connection.
 */
#include "tests/desktop/test_program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/datafile/protected_value_file.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "shared/settings.h"
#include "shared/sql_text.h"
#include "shared/text_cipher.h"
#include "suite/passgate/password_hash.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace vx::test {
namespace {

// Created once, on the first db() call, in the folder's fresh data.db; "ID integer primary key"
// lets SQLite number rows itself, so the tests' inserts leave ID out.
const char* kTables[] = {
    "create table system_info (ID integer primary key, [项目] text, [项目值] text)",
    "create table system_password (ID integer primary key, [登陆名] text, [角色策略] text, "
    "[帐号状态] text, [上次获取时间] text, [密码散列] text)",
    "create table system_user_zt (ID integer primary key, [帐号] text, [是否在线] text, [备注] text)",
    "create table system_vextora (ID integer primary key, [模块名称] text, [模块身份证] text, "
    "[库文件名] text, [函数名称] text, [第三参数] text, [第四参数] text)",
    "create table system_bb (ID integer primary key, [报表名称] text, [模块身份证] text, "
    "[报表标题] text default '', [报表编号] text default '')",
    "create table list_tx (ID integer primary key, [提醒编号] text, [提醒标题] text, "
    "[提醒内容] text default '', [发送人] text default '', [提醒方式] text default '', "
    "[周] text default '', [日] text default '', [月] text default '', "
    "[提醒日期] text default '', [提醒时间] text default '')",
    "create table if not exists system_soft (ID integer primary key, [模块名称] text, "
    "[模块身份证] text, [模块编号] text, [状态] text, [主模块名称] text default '', "
    "[主模块编号] text default '', [顺序] integer default 0, [标] text default '')",
    "create table if not exists system_soft_limit (ID integer primary key, [模块编号] text, "
    "[角色策略] text, [模块名称] text default '')",
    "create table if not exists system_limit_bb (ID integer primary key, [报表编号] text, "
    "[角色策略] text)",
    "create table if not exists system_dx (ID integer primary key, [对象名称] text, "
    "[数据表] text default '', [模块身份证] text default '', [状态] text default '', "
    "[序号] integer default 0, [对象编号] text default '', [分类字段名] text default '', "
    "[分类设置名] text default '', [索引字段名] text default '', [流水] text default '', "
    "[流水位数] text default '')",
    "create table if not exists setup_biaodan (ID integer primary key, [表单名称] text, "
    "[库] text default '', [表] text default '', [日期字段] text default '', "
    "[模块身份证] text default '', [显示状态] text default '', [序号] integer default 0, "
    "[码头] text default '', [年] text default '', [月] text default '', [日] text default '', "
    "[流水位数] text default '', [流水] text default '', [当前获取帐号] text default '', "
    "[获取时间] text default '', [表单标题] text default '', [表单编号] text default '', "
    "[索引] text default '')",
    "create table list_tx_js (ID integer primary key, [提醒编号] text, [提醒用户] text, "
    "[接收状态] text default '')",
};

// An ASSERT inside a void helper returns only from this helper, so the calling test goes on after
// a failed write and fails later on what it reads.
void Write(const std::string& path, const std::vector<DataValue>& values) {
  ASSERT_EQ(WriteProtectedValues(path, LoadSecuritySettings().datafilePassword, values, false),
            DataFileStatus::Ok);
}

// T marks a value as text and B as bytes; the data file layouts below mix both kinds in fixed
// positions.
DataValue T(const std::string& s) { return {DataValue::Text, s}; }
DataValue B(const std::string& s) { return {DataValue::Bytes, s}; }

}  // namespace

TestProgramFolder::TestProgramFolder(const std::string& name) {
  // The process id keeps test processes that use the same name apart, and a folder left by an
  // earlier run with the same pid is wiped before reuse.
  path_ = (fs::temp_directory_path() / ("vx_" + name + "_" + std::to_string(::getpid()))).string();
  fs::remove_all(path_);
  fs::create_directories(path_ + "/lib");
  SetProgramFolder(path_);  // for the loaded modules too
}

// The lazily opened database is closed and freed before its folder, which holds data.db, is
// removed.
TestProgramFolder::~TestProgramFolder() {
  if (db_) {
    CloseDatabase(*db_);
    delete db_;
  }
  SetProgramFolder("");
  fs::remove_all(path_);
}

// Twelve values by position: the name, the subtitle, then mostly empty fields, with the eleventh
// set to vx_his.
void TestProgramFolder::WriteSystemInfo(const std::string& name, const std::string& subtitle) {
  Write(file("lib/systeminfo.dat"), {T(name), T(subtitle), B(""), T(""), T(""), T(""), T(""),
                                     T(""), B(""), T(""), T("vx_his"), B("")});
}

void TestProgramFolder::WriteUserInfo(const std::string& label, const std::string& login,
                                      const std::string& role) {
  // Five values by position: label, an empty field, login, role and a second empty field.
  Write(file("lib/userinfo.dat"), {T(label), T(""), T(login), T(role), T("")});
}

void TestProgramFolder::WriteImages() { Write(file("lib/images.dat"), {B(""), B(""), B("")}); }

// Each of the seven fields is encrypted with the cipher key before the protected write, and a
// failed encryption stores an empty string; only the third field (the connection string) and the
// seventh carry content.
static void WriteConnectionTo(const TestProgramFolder& f, const std::string& database) {
  const std::string key = LoadSecuritySettings().cipherKey;
  auto c = [&](const std::string& s) { return T(EncryptText(s, key).value_or("")); };
  Write(f.file("lib/Connect.dat"), {c(""), c(""), c(database), c(""), c(""), c(""), c("4")});
}

void TestProgramFolder::WriteConnection() {
  WriteConnectionTo(*this, "DRIVER={SQLite3};Database=" + file("data.db") + ";Timeout=5000;");
}

void TestProgramFolder::WriteBrokenConnection() {
  WriteConnectionTo(*this, "DRIVER={No Such Driver};Database=nowhere;");
}

// Opening is lazy, so tests that never touch the database create no data.db. A failed open is only
// an EXPECT, so table creation still runs and reports its own failures.
DatabaseRef& TestProgramFolder::db() {
  // db_ is set before the tables are created, so the Exec calls below, which go through db()
  // again, reuse this connection instead of opening another.
  if (!db_) {
    db_ = new DatabaseRef;
    EXPECT_TRUE(OpenDatabase(*db_, "DRIVER={SQLite3};Database=" + file("data.db") +
                                       ";Timeout=5000;"))
        << LastDatabaseMessage(*db_);
    for (const char* sql : kTables) Exec(sql);
  }
  return *db_;
}

void TestProgramFolder::Exec(const std::string& sql) {
  ExecResult r = RunStatement(db(), sql);
  EXPECT_TRUE(r.ok) << sql << ": " << r.message;
}

void TestProgramFolder::CopyModule(const std::string& name, const std::string& fromFolder) {
  std::string from = fromFolder;
  // With no source folder given, VX_BIN_DIR must be set or the test stops here; the copy then
  // overwrites any file of that name already in the folder.
  if (from.empty()) {
    const char* bin = std::getenv("VX_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    from = bin;
  }
  fs::copy_file(from + "/" + name, file(name), fs::copy_options::overwrite_existing);
}

// The password is stored only as its hash, and a failed hash stores an empty one; every value goes
// through Quote before it joins the statement.
void AddAccount(TestProgramFolder& folder, const std::string& login, const std::string& password,
                const std::string& role, const std::string& state) {
  const std::string hash = HashPassword(password).value_or("");
  folder.Exec("insert into system_password ([登陆名],[角色策略],[帐号状态],[密码散列]) values (" +
              Quote(login) + "," + Quote(role) + "," + Quote(state) + "," + Quote(hash) + ")");
}

// Keeps only lines that begin with "call|", each followed by a newline, in the order they appear
// in the file.
std::string RecordedCalls(const std::string& logFile) {
  std::istringstream lines(testing::ReadFile(logFile));
  std::string calls;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("call|", 0) == 0) calls += line + "\n";
  return calls;
}

}  // namespace vx::test
