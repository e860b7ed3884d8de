/*
 * Checks how a database connection is made from lib/Connect.dat. The kind text is mapped to a
 * database kind, and each kind builds its connection strings. The strings are tried in order
 * through a replaceable opener, and the one that opens is encrypted back into the first stored
 * value. The fixture writes the seven encrypted values into a temporary program folder and reads
 * them back to see what changed. A death test checks that a missing or unreadable file ends the
 * program with exit code 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/datafile/protected_value_file.h"
#include "platform/os/program_folder.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using vx::DatabaseKind;
using vx::DataValue;

namespace {

// A program folder with lib/Connect.dat, and an opener that records every
// connection string tried and opens the one named by `opens`.
class ConnectTest : public ::testing::Test {
 protected:
  // Each test gets its own program folder with lib and data subfolders; the opener records every
  // string and succeeds only for opens_, which starts empty, so connections fail unless a test
  // names the string that should open.
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.path();
    fs::create_directories(dir_ + "/lib");
    fs::create_directories(dir_ + "/data");
    vx::SetProgramFolder(dir_);
    vx::SetConnectionOpener([this](vx::DatabaseRef&, const std::string& s) {
      tried_.push_back(s);
      return s == opens_;
    });
  }
  void TearDown() override {
    // Restores the default opener and clears the program folder so later tests do not reach this
    // test's temporary folder.
    vx::SetConnectionOpener(nullptr);
    vx::SetProgramFolder("");
  }

  std::string Key() const { return vx::LoadSecuritySettings().cipherKey; }

  // Values go in the order the connection code reads them: stored connection string, server,
  // database, user, password, port and kind; each is encrypted with the settings' cipher key and
  // the file is written with the datafile password.
  void WriteSettings(const std::vector<std::string>& plain) {
    std::vector<DataValue> values;
    for (const std::string& p : plain) values.push_back({DataValue::Text, *vx::EncryptText(p, Key())});
    ASSERT_EQ(vx::WriteProtectedValues(dir_ + "/lib/Connect.dat",
                                       vx::LoadSecuritySettings().datafilePassword, values, false),
              vx::DataFileStatus::Ok);
  }

  // Reads all seven back as text; value 0 is where a successful connection string is written.
  std::vector<DataValue> StoredValues() {
    std::vector<DataValue> values;
    EXPECT_EQ(vx::ReadProtectedValues(dir_ + "/lib/Connect.dat",
                                      vx::LoadSecuritySettings().datafilePassword,
                                      std::vector<DataValue::Kind>(7, DataValue::Text), values),
              vx::DataFileStatus::Ok);
    return values;
  }

  std::string StoredPlain(size_t index) {
    std::string cipher = StoredValues()[index].data;
    return vx::DecryptText(cipher, Key());
  }

  vx::testing::TempDir tmp_{"vx_connect"};
  std::string dir_;
  std::string opens_;
  std::vector<std::string> tried_;
  vx::DatabaseRef ref_;
};

TEST(DatabaseKind, TheKindTextIsANumberComparedWithinTolerance) {
  struct {
    const char* text;
    DatabaseKind kind;
  } cases[] = {
      {"1", DatabaseKind::SqlServer},   {"1.00000001", DatabaseKind::SqlServer},
      {"0.99999999", DatabaseKind::SqlServer}, {"8", DatabaseKind::MySql},
      {"-1", DatabaseKind::MySql},      {"abc", DatabaseKind::MySql},
      {"", DatabaseKind::MySql},        {"0", DatabaseKind::MySql},
      {"4", DatabaseKind::StoredConnectionString}, {" 5", DatabaseKind::Access},
      {"6", DatabaseKind::Dbase},       {"7", DatabaseKind::PostgreSql},
      {"7.5", DatabaseKind::MySql},     {"1.001", DatabaseKind::MySql},
  };
  // Numbers within a small tolerance of a kind match it (1.00000001 and 0.99999999 give SqlServer,
  // 1.001 does not); a leading space is accepted, while empty, 0, negative, fractional or
  // non-numeric text falls back to MySql.
  for (const auto& c : cases) EXPECT_EQ(vx::DatabaseKindFromText(c.text), c.kind) << c.text;
}

TEST(DirectoryOfPath, KeepsEverythingUpToTheLastSeparator) {
  EXPECT_EQ(vx::DirectoryOfPath("/srv/his/tables/a.dbf"), "/srv/his/tables/");
  EXPECT_EQ(vx::DirectoryOfPath("c:\\his\\data\\a.dbf"), "c:\\his\\data\\");
  EXPECT_EQ(vx::DirectoryOfPath("x/y\\z.dbf"), "x/y\\");
  EXPECT_EQ(vx::DirectoryOfPath("a.dbf"), "");
  EXPECT_EQ(vx::DirectoryOfPath("/a"), "/");
}

TEST_F(ConnectTest, EachKindBuildsItsExactString) {
  struct {
    const char* kind;
    std::string expected;
  } cases[] = {
      {"0", "DRIVER={MySQL ODBC 3.51 Driver};SERVER=srv;DATABASE=his;UID=sa;PWD=p;w;PORT=3306;"},
      {"1", "DRIVER={SQL Server};SERVER=srv;DATABASE=his;UID=sa;PWD=p;w;PORT=3306;"},
      {"2", "DRIVER={Microsoft ODBC for Oracle};SERVER=srv;DATABASE=his;UID=sa;PWD=p;w;PORT=3306;"},
      {"3", "DRIVER={IBM DB2 ODBC DRIVER};HOSTNAME=srv;DATABASE=his;PROTOCOL=TCPIP;UID=sa;PWD=p;w;"
            "PORT=3306;"},
      {"9", "DRIVER={MySQL ODBC 3.51 Driver};SERVER=srv;DATABASE=his;UID=sa;PWD=p;w;PORT=3306;"},
  };
  // Kind 9 is not a listed kind, so it builds the same string as kind 0; each case opens on its
  // first try, so exactly one string is tried and it replaces "old" as value 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // A password holding ";" goes in unchanged.
    WriteSettings({"old", "srv", "his", "sa", "p;w", "3306", c.kind});
    tried_.clear();
    opens_ = c.expected;
    EXPECT_EQ(vx::ConnectDatabase(ref_), 1);
    EXPECT_EQ(tried_, std::vector<std::string>{c.expected});
    EXPECT_EQ(StoredPlain(0), c.expected);
  }
}

TEST_F(ConnectTest, PostgreSqlTriesAnsiThenUnicodeAndWritesBackOnlyTheOneThatOpened) {
  WriteSettings({"old", "db.local", "his", "u", "pw", "5432", "7"});
  const std::vector<DataValue> before = StoredValues();
  const std::string ansi = "DRIVER={PostgreSQL ANSI};DATABASE=his;SERVER=db.local;PORT=5432;UID=u;PWD=pw;";
  const std::string unicode =
      "DRIVER={PostgreSQL Unicode};DATABASE=his;SERVER=db.local;PORT=5432;UID=u;PWD=pw;";

  // Neither string is in opens_, so both are tried, ANSI first, and the call returns 0.
  EXPECT_EQ(vx::ConnectDatabase(ref_), 0);
  EXPECT_EQ(tried_, (std::vector<std::string>{ansi, unicode}));
  EXPECT_EQ(StoredValues()[0].data, before[0].data);  // nothing written after a failure

  tried_.clear();
  opens_ = unicode;
  // With the Unicode string opening, the ANSI one is still tried first; only value 0 changes, and
  // the other six keep their exact encrypted bytes.
  EXPECT_EQ(vx::ConnectDatabase(ref_), 1);
  EXPECT_EQ(tried_, (std::vector<std::string>{ansi, unicode}));
  std::vector<DataValue> after = StoredValues();
  EXPECT_EQ(StoredPlain(0), unicode);
  for (size_t i = 1; i < 7; ++i) EXPECT_EQ(after[i].data, before[i].data) << "value " << i + 1;
}

TEST_F(ConnectTest, GivenValuesReplaceTheStoredOnes) {
  WriteSettings({"", "srv", "his", "sa", "pw", "1", "7"});
  // The six arguments stand for server, database, user, password, port and kind and override the
  // stored values, so the stored kind 7 is ignored and kind 1 builds its string from s2, d2 and
  // the rest; opens_ is empty, so the result is 0.
  EXPECT_EQ(vx::ConnectDatabase(ref_, "s2", "d2", "u2", "p2", "2", "1"), 0);
  EXPECT_EQ(tried_, std::vector<std::string>{
                        "DRIVER={SQL Server};SERVER=s2;DATABASE=d2;UID=u2;PWD=p2;PORT=2;"});
}

TEST_F(ConnectTest, StoredStringOpensUnchangedAndIsWrittenBack) {
  const std::string stored = "DRIVER={SQLite3};Database=/x/his.db;Timeout=5000;";
  // With kind 4 the third value is taken as a whole connection string and tried as it stands.
  WriteSettings({"", "", stored, "", "", "", "4"});
  opens_ = stored;
  EXPECT_EQ(vx::ConnectDatabase(ref_), 1);
  EXPECT_EQ(tried_, std::vector<std::string>{stored});
  EXPECT_EQ(StoredPlain(0), stored);
}

TEST_F(ConnectTest, AccessFileIsFoundAsNamedOrInTheDataFolder) {
  // The third value names the file: it is looked for as given and then in the program's data
  // folder; when neither exists no string is tried and the result is 0.
  WriteSettings({"", "", "nosuch_his.mdb", "", "pw", "", "5"});
  EXPECT_EQ(vx::ConnectDatabase(ref_), 0);
  EXPECT_TRUE(tried_.empty());  // missing in both places: nothing is tried

  std::ofstream(dir_ + "/data/nosuch_his.mdb") << "x";
  EXPECT_EQ(vx::ConnectDatabase(ref_), 0);
  EXPECT_EQ(tried_, std::vector<std::string>{"ODBC;DBQ=" + dir_ +
                                             "/data/nosuch_his.mdb;Driver={Microsoft Access Driver "
                                             "(*.mdb)};Pwd=pw;"});

  tried_.clear();
  std::ofstream(dir_ + "/elsewhere.mdb") << "x";
  // An absolute path that exists is used as named, with no data-folder lookup.
  WriteSettings({"", "", dir_ + "/elsewhere.mdb", "", "pw", "", "5"});
  EXPECT_EQ(vx::ConnectDatabase(ref_), 0);
  EXPECT_EQ(tried_, std::vector<std::string>{"ODBC;DBQ=" + dir_ +
                                             "/elsewhere.mdb;Driver={Microsoft Access Driver "
                                             "(*.mdb)};Pwd=pw;"});
}

TEST_F(ConnectTest, DbaseUsesTheFilesFolderThenTheFileInThreeTries) {
  fs::create_directories(dir_ + "/tables");
  const std::string file = dir_ + "/tables/zy.dbf";
  std::ofstream(file) << "x";
  WriteSettings({"", "", file, "", "pw", "", "6"});
  const std::string folder = dir_ + "/tables/";
  // The first two strings use the file's folder with its trailing separator, as DirectoryOfPath
  // gives it; the third names the file itself.
  const std::vector<std::string> expected = {
      "ODBC;DBQ=" + folder + ";Driver={Microsoft dBASE Driver (*.dbf)};Pwd=pw;",
      "ODBC;DefaultDir=" + folder + ";DRIVER=Driver do Microsoft dBase (*.dbf);Pwd=pw;",
      "Driver={Microsoft Visual FoxPro Driver};SourceType=DBF;SourceDB=" + file +
          ";Exclusive=No;Collate=Machine;NULL=NO;Pwd=pw;"};
  EXPECT_EQ(vx::ConnectDatabase(ref_), 0);
  EXPECT_EQ(tried_, expected);

  tried_.clear();
  opens_ = expected[1];
  // Tries stop at the first string that opens, so the third is never tried and the second is
  // written back.
  EXPECT_EQ(vx::ConnectDatabase(ref_), 1);
  EXPECT_EQ(tried_, (std::vector<std::string>{expected[0], expected[1]}));
  EXPECT_EQ(StoredPlain(0), expected[1]);
}

TEST_F(ConnectTest, AKindWithoutItsDriverFailsWithoutAMessage) {
  // With the default opener the SqlServer kind's driver is expected to be absent; the failure must
  // show no message and leave value 0 unchanged.
  vx::SetConnectionOpener(nullptr);  // the real driver manager
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scope(port);
  WriteSettings({"", "srv", "his", "sa", "pw", "1433", "1"});
  const std::vector<DataValue> before = StoredValues();
  EXPECT_EQ(vx::ConnectDatabase(ref_), 0);
  EXPECT_TRUE(port.entries.empty());
  EXPECT_EQ(StoredValues()[0].data, before[0].data);
}

using ConnectDeathTest = ConnectTest;

TEST_F(ConnectDeathTest, AMissingOrDamagedSettingsFileEndsTheProgram) {
  // The threadsafe style starts each death check's child by re-running the test binary instead of
  // forking the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // SetUp writes no Connect.dat, so this call finds no file and must exit with code 1 and the
  // CONNO text.
  EXPECT_EXIT(vx::ConnectDatabase(ref_), ::testing::ExitedWithCode(1),
              "文件系统错误，请关闭后运行！错误代码：CONNO");
  // A read failure here has its own text, not the writer's CONND.
  std::ofstream(dir_ + "/lib/Connect.dat") << "not a protected file";
  // A file that exists but is not a protected value file must exit with the CONND text.
  EXPECT_EXIT(vx::ConnectDatabase(ref_), ::testing::ExitedWithCode(1),
              "文件系统错误，请关闭后运行！错误代码：CONND");
}

}  // namespace
