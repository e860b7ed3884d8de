// vxsetup's database commands on the engine chosen by VX_TEST_ENGINE: the
// schema and demo data load, and statements of the system's dialect (those
// the windows build, with sample values) run through `vxsetup sql`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "db/schema.h"
#include "db/sql_script.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/os/program_folder.h"
#include "shared/database_connection.h"
#include "shared/local_files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace fs = std::filesystem;

namespace {

using vx::testing::RunResult;

// Runs the built vxsetup with `args`.
RunResult Vxsetup(std::vector<std::string> args) {
  const char* bin = std::getenv("VX_BIN_DIR");
  args.insert(args.begin(), std::string(bin ? bin : ".") + "/vxsetup");
  return vx::testing::RunProgram(std::move(args));
}

class VxsetupDatabase : public ::testing::Test {
 protected:
  void SetUp() override { VX_REQUIRE_ENGINE(folder_); }

  RunResult Sql(const std::string& statement) {
    return Vxsetup({"sql", folder_.path(), statement});
  }

  vx::test::EngineFolder folder_;
};

TEST_F(VxsetupDatabase, SchemaAndDemoDataLoadIntoTheFoldersDatabase) {
  RunResult r = Vxsetup({"schema", folder_.path(), "--demo"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("schema ready: " + std::to_string(vx::Schema().size()) + " tables"),
            std::string::npos);
  r = Sql("select [项目值] from system_info where [项目]='企业名称';");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "康宁示范医院\n");
  // Loading the schema again changes nothing.
  EXPECT_EQ(Vxsetup({"schema", folder_.path()}).code, 0);
  EXPECT_EQ(Sql("select count([ID]) from system_setup;").out, "1\n");
  // The demo again is refused before its first statement: it goes only into
  // empty tables, never beside rows that are there.
  r = Vxsetup({"schema", folder_.path(), "--demo"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("holds rows already"), std::string::npos) << r.err;
  EXPECT_EQ(Sql("select count([ID]) from system_password where [登陆名]='admin'").out, "1\n");
}

// A script is written whole or not at all: a statement that fails takes the
// ones before it back with it.
TEST_F(VxsetupDatabase, AScriptRunsWholeOrNotAtAll) {
  vx::DatabaseRef db;
  ASSERT_EQ(vx::ConnectDatabase(db), 1);
  std::string error;
  size_t ran = 99;
  EXPECT_FALSE(vx::RunSqlScript(db,
                                "insert into system_info ([项目]) values ('a');\n"
                                "insert into system_info ([项目]) values ('b');\n"
                                "insert into no_such_table ([项目]) values ('c');\n"
                                "insert into system_info ([项目]) values ('d');",
                                &error, &ran));
  EXPECT_NE(error.find("no_such_table"), std::string::npos) << error;
  EXPECT_EQ(ran, 0u);
  EXPECT_EQ(Sql("select count([ID]) from system_info").out, "0\n");
  ASSERT_TRUE(vx::RunSqlScript(db, "insert into system_info ([项目]) values ('a'); insert into system_info "
                                   "([项目]) values ('b')", &error, &ran)) << error;
  EXPECT_EQ(ran, 2u);
  EXPECT_EQ(Sql("select count([ID]) from system_info").out, "2\n");
}

// Statements as the account check, reminders, numbering, deposit ledger and
// charge posting build them, with sample values; each with the output
// expected ("" when only success is checked; numbers are compared as numbers).
TEST_F(VxsetupDatabase, RunsTheSystemsStatementsOnEveryEngine) {
  struct Step {
    const char* statement;
    const char* output;
  };
  const Step steps[] = {
      // Account check
      {"insert into system_password ([登陆名],[角色策略],[帐号状态]) values ('zhang','住院收费员','正常');", "1"},
      {"update system_password set [上次获取时间]='32,30,32,36,' where [登陆名]='zhang';", "1"},
      {"select count([ID]) from system_user_zt where [帐号]='zhang' and [是否在线]='Y';", "0"},
      {"insert into system_user_zt ([帐号],[是否在线],[备注]) values ('zhang','Y','31,39,32,');", "1"},
      {"update system_user_zt set [是否在线]='N' where [帐号]='zhang' and [是否在线]='Y';", "1"},
      // Reminders
      {"insert into list_tx ([提醒编号],[提醒标题],[提醒方式],[提醒日期],[提醒时间]) values "
       "('T1','交班','1','2026-1-5','2026-01-05 08:00:00');", "1"},
      {"insert into list_tx_js ([提醒编号],[提醒用户]) values ('T1','zhang');", "1"},
      {"select count(list_tx.[ID]) from list_tx , list_tx_js where list_tx.[提醒编号]= "
       "list_tx_js.[提醒编号] and list_tx_js.[提醒用户]='zhang' and list_tx_js.[接收状态]<>'Y' "
       "and list_tx.[提醒日期]<='2026-1-5' and list_tx.[提醒时间]<='2026-01-05 09:00:00';", "1"},
      {"select list_tx.[提醒标题] from list_tx,list_tx_js where list_tx.[提醒编号]=list_tx_js.[提醒编号] "
       "and list_tx_js.[提醒用户]='zhang' and list_tx_js.[接收状态] <> 'Y' order by list_tx.[ID] "
       "limit 10 offset 0", "交班"},
      {"select [提醒编号] from list_tx where [提醒方式]<>'0' and [提醒方式]<>''", "T1"},
      // Document numbering: the lock and the serial taken by compare-and-swap
      {"insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],[日],[流水位数],[流水]) values "
       "('住院通知','list_zytz','ZT','Y','Y','Y','4','1');", "1"},
      {"update setup_biaodan set [当前获取帐号]='zhang',[获取时间]='2026-12-12 10:00:00' where "
       "[表单名称]='住院通知' and [获取时间]='';", "1"},
      {"update setup_biaodan set [当前获取帐号]='li',[获取时间]='2026-12-12 10:00:01' where "
       "[表单名称]='住院通知' and [获取时间]='';", "0"},
      {"update setup_biaodan set [流水]='2' where [表单名称]='住院通知' and [流水]='1';", "1"},
      {"select [流水] from setup_biaodan where [表单名称]='住院通知';", "2"},
      {"select * from setup_biaodan_z where [业务名称]='住院通知' and [分组号]='A';", ""},
      // Deposit ledger
      {"insert into jcb_zy_yj ([住院号],[收押金金额],[押金余额],[结存日期],[描述],[机台号]) values "
       "('ZY0001','100','100','2026-12-12','预收押金 - 100','JT01');", "1"},
      {"insert into jcb_zy_yj ([住院号],[扣费金额],[押金余额],[结存日期],[描述],[机台号]) values "
       "('ZY0001','30.5','69.5','2026-12-12','住院结帐 - 30.5','JT01');", "1"},
      {"select sum([收押金金额]) from jcb_zy_yj where [住院号]='ZY0001'", "100"},
      {"select sum([扣费金额]) from jcb_zy_yj where [住院号]='ZY0001'", "30.5"},
      // Charge posting and checks
      {"insert into list_dzcf ([住院号],[处方号],[处方日期],[状态]) values ('ZY0001','CF01','2026-12-12','已处理');", "1"},
      {"insert into list_dzcf_grd ([处方号],[类型],[收费项目编号],[状态],[单价]) values "
       "('CF01','药品','YP01','未','2.5');", "1"},
      {"select count(D.[ID]) as [总行数] from list_dzcf T,list_dzcf_grd D where T.[住院号]='ZY0001' "
       "and T.[处方号]='CF01' and T.[状态]<>'未处理' and D.[处方号]=T.[处方号] and D.[类型]='药品' "
       "and D.[状态]='未'", "1"},
      {"insert into jcb_sf_zy ([住院号],[业务],[业务号],[机台],[帐号],[收费类型],[收费项目],[收费日期],"
       "[收费时间],[金额],[状态],[收费项目名称],[处方号]) values ('ZY0001','住院','','JT01','zhang','药品',"
       "'YP01','2026-12-12','10:05','12.50','结','阿莫西林','CF01');", "1"},
      {"select sum([金额]) from jcb_sf_zy where [住院号]='ZY0001' and [状态]='结'", "12.5"},
      {"select (jcb_sf_zy.[金额]/list_dzcf_grd.[单价]) as [数量] from jcb_sf_zy,list_dzcf_grd where "
       "list_dzcf_grd.[处方号]=jcb_sf_zy.[处方号] and jcb_sf_zy.[收费项目]=list_dzcf_grd.[收费项目编号]", "5"},
      {"update jcb_sf_zy set [状态]='清',[业务]='住院费用结帐',[业务号]='JZ0001' where "
       "[住院号]='ZY0001' and [收费类型]='药品' and [状态]='结';", "1"},
      {"delete from jcb_sf_zy where [住院号]='nobody';", "0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.statement);
    RunResult r = Sql(s.statement);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string out = r.out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    if (std::string(s.output).empty()) continue;
    char* end = nullptr;
    double expected = std::strtod(s.output, &end);
    if (*end == '\0' && !out.empty())
      EXPECT_NEAR(std::strtod(out.c_str(), nullptr), expected, 1e-9) << out;
    else
      EXPECT_EQ(out, s.output);
  }
  RunResult now = Sql("select now()");
  ASSERT_EQ(now.code, 0) << now.err;
  EXPECT_EQ(now.out.substr(0, 2), "20");
}

TEST_F(VxsetupDatabase, AFailedStatementPrintsTheDriversMessageAndExitsOne) {
  RunResult r = Sql("select * from no_such_table");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no_such_table"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// A text of several statements runs one on one engine and fails on another:
// sql takes exactly one, everywhere, and says so.
TEST_F(VxsetupDatabase, SqlTakesExactlyOneStatement) {
  const std::pair<const char*, const char*> refused[] = {
      {"", "the statement is empty"},
      {" ;\n-- nothing\n", "the statement is empty"},
      {"insert into system_info ([项目]) values ('a'); insert into system_info ([项目]) values ('b')",
       "2 statements"},
      {"select 1; /* ; */ select 2;", "2 statements"},
      {"select 1; -- then\nselect 2", "2 statements"},
  };
  for (const auto& [text, why] : refused) {
    SCOPED_TRACE(text);
    RunResult r = Sql(text);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
  }
  EXPECT_EQ(Sql("select count([ID]) from system_info").out, "0\n");
  // A ";" in a name, a comment or a literal, and the closing ";", leave one
  // statement, which runs alike on every engine.
  for (const char* one : {"select 1 as [a;b]", "select 1 -- ;", "select 1 /* ; */", "select 1 as [a;b];"}) {
    SCOPED_TRACE(one);
    RunResult r = Sql(one);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
  }
  RunResult r = Sql("insert into system_info ([项目],[项目值]) values ('a;b','[x;]');");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Sql("select [项目值] from system_info where [项目]='a;b';").out, "[x;]\n");
}

// init tries a server's connection before it reports success, and a wrong
// password leaves no folder behind (server engines only).
TEST_F(VxsetupDatabase, InitTriesTheServerConnectionFirst) {
  if (folder_.engine() == "sqlite") GTEST_SKIP() << "server engines only";
  const vx::testing::TempDir scratch("vx_vxsetup_server");
  const std::string dir = scratch.file("his");
  const vx::test::ServerSettings& s = folder_.settings();
  std::vector<std::string> args = {"init", dir, "--db", folder_.engine(), "--server", s.server, "--port", s.port,
                                   "--database", s.database, "--user", s.user, "--password"};
  args.push_back("wrong");
  RunResult r = Vxsetup(args);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("does not open"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(s.password), std::string::npos);
  EXPECT_FALSE(fs::exists(dir));

  args.back() = s.password;
  r = Vxsetup(args);
  ASSERT_EQ(r.code, 0) << r.err;
  vx::SetProgramFolder(dir);
  vx::ConnectionSettings stored;
  vx::ReadConnectionFile(&stored);
  EXPECT_EQ(stored.kind, folder_.engine() == "postgresql" ? "7" : "0");
  EXPECT_EQ(stored.port, s.port);
  EXPECT_EQ(stored.password, s.password);
  vx::SetProgramFolder(folder_.path());
  // The tables it found missing are made: the folder works at once.
  r = Vxsetup({"sql", dir, "select count([ID]) from system_info"});
  EXPECT_EQ(r.code, 0) << r.err;
}

// init loads the schema and the demo data into a server's database, as into
// the embedded one; a demo over rows that are there already is refused, and
// nothing is written (server engines only).
TEST_F(VxsetupDatabase, InitLoadsTheDemoIntoAServerDatabase) {
  if (folder_.engine() == "sqlite") GTEST_SKIP() << "server engines only";
  ASSERT_EQ(Sql("drop table list_tx").code, 0);
  const vx::testing::TempDir scratch("vx_vxsetup_server");
  const vx::test::ServerSettings& s = folder_.settings();
  auto init = [&](const std::string& dir) {
    return Vxsetup({"init", dir, "--db", folder_.engine(), "--server", s.server, "--port", s.port, "--database",
                    s.database, "--user", s.user, "--password", s.password, "--demo"});
  };
  RunResult r = init(scratch.file("his"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Sql("select [项目值] from system_info where [项目]='企业名称'").out, "康宁示范医院\n");
  EXPECT_NE(Sql("select count([ID]) from list_tx").out, "0\n");  // the table it lacked, filled
  EXPECT_NE(Sql("select count([ID]) from system_button_work where [通常图片]<>''").out, "0\n");

  r = init(scratch.file("again"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("holds rows already"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(scratch.file("again")));
  EXPECT_EQ(Sql("select count([ID]) from system_password where [登陆名]='admin'").out, "1\n");
}

// A forced init over a folder whose database holds rows keeps them, on every
// engine: it makes only what is missing (a table made by an earlier schema
// gets the columns added since), and the demo goes only into empty tables.
TEST_F(VxsetupDatabase, AForcedInitKeepsTheRows) {
  const vx::testing::TempDir scratch("vx_vxsetup_force");
  const std::string dir = scratch.file("his");
  std::vector<std::string> init = {"init", dir};
  if (folder_.engine() != "sqlite") {
    const vx::test::ServerSettings& s = folder_.settings();
    for (const std::string& a : {std::string("--db"), folder_.engine(), std::string("--server"), s.server,
                                 std::string("--port"), s.port, std::string("--database"), s.database,
                                 std::string("--user"), s.user, std::string("--password"), s.password})
      init.push_back(a);
  }
  RunResult r = Vxsetup(init);
  ASSERT_EQ(r.code, 0) << r.err;
  r = Vxsetup({"sql", dir, "insert into system_info ([项目],[项目值]) values ('marker','precious')"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Vxsetup({"sql", dir, "alter table jcb_sf_zy drop column [退药标记]"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Vxsetup({"sql", dir, "insert into jcb_sf_zy ([住院号],[金额]) values ('ZY1','12.5')"});
  ASSERT_EQ(r.code, 0) << r.err;
  init.push_back("--force");
  r = Vxsetup(init);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Vxsetup({"sql", dir, "select [项目值] from system_info where [项目]='marker'"}).out, "precious\n");
  r = Vxsetup({"sql", dir, "select [住院号],[退药标记] from jcb_sf_zy"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "ZY1|\n");
  init.push_back("--demo");
  r = Vxsetup(init);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("holds rows already"), std::string::npos) << r.err;
  EXPECT_EQ(Vxsetup({"sql", dir, "select [项目值] from system_info where [项目]='marker'"}).out, "precious\n");
}

// set-user signs in the account as the database stores its login, whatever
// case the operator typed it in: a table that compares logins without regard
// to case (on MariaDB, one made under a server's default collation rather
// than by the system's schema) finds the account, one that does not finds
// none.
TEST_F(VxsetupDatabase, SetUserWritesTheLoginAsStored) {
  const bool anyCase = folder_.engine() == "mariadb";
  if (anyCase)
    ASSERT_EQ(Sql("alter table system_password modify [登陆名] text collate utf8mb4_general_ci").code, 0);
  ASSERT_EQ(Sql("insert into system_password ([登陆名],[角色策略],[帐号状态]) values ('zhang','护士','正常')").code, 0);
  const RunResult r = Vxsetup({"set-user", folder_.path(), "ZHANG"});
  if (anyCase) {
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(vx::ReadUserInfoFile(), "zhang");
  } else {
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("there is no account ZHANG"), std::string::npos) << r.err;
  }
}

// The embedded database of a new folder (SQLite runs only): init makes it,
// and nothing else ever does.
TEST(VxsetupInit, MakesTheEmbeddedDatabase) {
  const char* engine = std::getenv("VX_TEST_ENGINE");
  if (engine && *engine && std::string(engine) != "sqlite") GTEST_SKIP() << "runs on SQLite only";
  const vx::testing::TempDir scratchDir("vx_vxsetup_init");
  const std::string& scratch = scratchDir.path();
  ASSERT_FALSE(scratch.empty());
  const std::string dir = scratch + "/his";

  RunResult r = Vxsetup({"init", dir});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(dir + "/data/his.db"));
  r = Vxsetup({"sql", dir, "select count(*) from sqlite_master where type='table' and name not like 'sqlite%'"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, std::to_string(vx::Schema().size()) + "\n");
  EXPECT_EQ(Vxsetup({"sql", dir, "select count([ID]) from system_info"}).out, "0\n");
  // Existing files stop a second init; --force keeps the database and loads
  // the demo into its empty tables.
  EXPECT_EQ(Vxsetup({"init", dir, "--demo"}).code, 1);
  ASSERT_EQ(Vxsetup({"init", dir, "--demo", "--force"}).code, 0);
  EXPECT_EQ(Vxsetup({"sql", dir, "select [设置] from system_setup where [项目]='重量小数位'"}).out,
            "2\n");

  // A deleted database is a connection that fails, never a new empty one.
  fs::remove(dir + "/data/his.db");
  r = Vxsetup({"sql", dir, "select count([ID]) from system_info"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("does not open"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/data/his.db"));

  // A server that does not answer: nothing is made.
  for (const char* db : {"postgresql", "mariadb"}) {
    const std::string d = scratch + "/" + db;
    r = Vxsetup({"init", d, "--db", db, "--server", "127.0.0.1", "--port", "1", "--database", "his", "--user",
                 "his", "--password", "p'w"});
    EXPECT_EQ(r.code, 1) << db;
    EXPECT_FALSE(fs::exists(d)) << db;
  }
  EXPECT_EQ(Vxsetup({"init", scratch + "/x", "--db", "oracle"}).code, 1);
}

}  // namespace
