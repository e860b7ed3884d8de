#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "shared/local_files.h"
#include "shared/text_cipher.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using vx::testing::ReadFile;
using vx::testing::RunResult;

class VxsetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    const char* bin = std::getenv("VX_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    tool_ = std::string(bin) + "/vxsetup";
    folder_ = tmp_.file("his");
  }
  void TearDown() override { vx::SetProgramFolder(""); }

  // Runs vxsetup (or another copy of it) with `args`.
  RunResult Run(std::vector<std::string> args, const std::string& tool = std::string()) {
    args.insert(args.begin(), tool.empty() ? tool_ : tool);
    return vx::testing::RunProgram(std::move(args));
  }

  vx::testing::TempDir tmp_{"vx_vxsetup"};
  std::string tool_, folder_;
};

TEST_F(VxsetupTest, InitMakesAFolderTheSystemCanRead) {
  RunResult r = Run({"init", folder_, "--demo"});
  ASSERT_EQ(r.code, 0) << r.err;

  for (const char* sub : {"lib", "Recent", "data", "help"}) EXPECT_TRUE(fs::is_directory(folder_ + "/" + sub)) << sub;
  EXPECT_NE(ReadFile(folder_ + "/help/helpme.htm").find("<html"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((folder_ + "/sysset.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(vx::IniRead(folder_ + "/sysset.ini", "security", "cipher_key"), "rnw2046@zks61738092rnw2046");
  EXPECT_EQ(vx::IniRead(folder_ + "/sysset.ini", "security", "admin_login"), "tovrisk");
  // The data files' secret is a random key of the folder's own.
  const std::string key = vx::IniRead(folder_ + "/sysset.ini", "security", "datafile_password");
  EXPECT_EQ(key.substr(0, 4), "key:");
  EXPECT_EQ(key.size(), 4u + 64u);
  EXPECT_EQ(vx::IniRead(folder_ + "/systeminfo.ini", "erpvexto", "txs"), "10");

  // The system's own readers take what init wrote.
  vx::SetProgramFolder(folder_);
  vx::SystemInfoValues sys;
  EXPECT_EQ(vx::ReadSystemInfoFile(&sys), "维斯拓医院信息系统");
  EXPECT_EQ(sys.programSetName, vx::ProgramFileName());  // stored empty
  EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(sys.logoPicture), "PNG").isNull());
  EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(sys.bannerPicture), "PNG").isNull());
  vx::ImageSetValues images;
  vx::ReadImageSetFile(images);
  EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(images.picture3), "PNG").isNull());
  vx::ConnectionSettings conn;
  vx::ReadConnectionFile(&conn);
  EXPECT_EQ(conn.lastConnectionString, "");
  EXPECT_EQ(conn.kind, "4");
  // The stored string never makes the file: only init does.
  EXPECT_EQ(conn.database,
            "DRIVER={SQLite3};Database=" + fs::canonical(folder_).string() + "/data/his.db;Timeout=5000;NoCreat=1;");
  vx::RecordTableContent log;
  ASSERT_EQ(vx::ReadRecordTable(folder_ + "/lib/errorlog.dat", std::nullopt, log), vx::DataFileStatus::Ok);
  EXPECT_EQ(log.fields.size(), 3u);
  EXPECT_TRUE(log.records.empty());

  // show prints the values one per line.
  r = Run({"show", folder_ + "/lib/systeminfo.dat"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("<")), "维斯拓医院信息系统\n住院管理\n");
  EXPECT_NE(r.out.find(" bytes>\n"), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 12);
  // A record table: its field names, then its records (none yet).
  r = Run({"show", folder_ + "/lib/errorlog.dat"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\t'), 2);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(VxsetupTest, InitReplacesNothingWithoutForce) {
  ASSERT_EQ(Run({"init", folder_, "--server", "db1", "--kind", "7", "--port", "5432"}).code, 0);
  const std::string connect = ReadFile(folder_ + "/lib/Connect.dat");
  RunResult r = Run({"init", folder_, "--server", "db2"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ + "/lib/Connect.dat"), connect);

  // With --force the files are made again; the folder's own secrets stay.
  vx::IniWrite(folder_ + "/sysset.ini", "security", "datafile_password", "本院口令");
  ASSERT_EQ(Run({"init", folder_, "--server", "db2", "--force"}).code, 0);
  EXPECT_EQ(vx::IniRead(folder_ + "/sysset.ini", "security", "datafile_password"), "本院口令");
  vx::SetProgramFolder(folder_);
  EXPECT_EQ(vx::ReadConnectionFile(), "db2");
  std::vector<vx::DataValue> values;
  EXPECT_EQ(vx::ReadAnyProtectedValues(folder_ + "/lib/Connect.dat", "kpw4471@trvz80935512bluehaven", values),
            vx::DataFileStatus::ReadFailed);
  r = Run({"show", folder_ + "/lib/Connect.dat"});  // finds the folder's password itself
  EXPECT_EQ(r.code, 0) << r.err;
}

// Every setting is checked before anything is written: a refused init leaves
// no folder (and nothing beside it), and the same init with a good setting
// then works.
TEST_F(VxsetupTest, ARefusedInitLeavesNothingBehind) {
  const std::vector<std::vector<std::string>> refused = {
      {"init", tmp_.file("semi;x")},  // the path goes into the connection string
      {"init", tmp_.file("a{1}")},
      {"init", tmp_.file("smile\xF0\x9F\x98\x80")},  // outside code page 936
      {"init", folder_, "--db", "oracle"},
      {"init", folder_, "--kind", "abc"},
      {"init", folder_, "--kind", "99"},
      {"init", folder_, "--kind", "-1"},
      {"init", folder_, "--port", "99999999"},
      {"init", folder_, "--port", "0"},
      {"init", folder_, "--port", "5432;x"},
      {"init", folder_, "--server", "db;DATABASE=other"},
      {"init", folder_, "--user", "{his}"},
      {"init", folder_, "--password", "p;w", "--kind", "7"},
      {"init", folder_, "--database", "his;x", "--kind", "0"},
      // A server engine's connection is tried first: nothing listens on port 1.
      {"init", folder_, "--db", "postgresql", "--port", "1"},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args[1] + (args.size() > 2 ? " " + args[2] + " " + args[3] : ""));
    RunResult r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("vxsetup init: "), std::string::npos) << r.err;
    EXPECT_EQ(tmp_.entries(), 0u);
  }
  RunResult r = Run({"init", folder_, "--kind", "7", "--port", "5432", "--password", "pw"});
  EXPECT_EQ(r.code, 0) << r.err;
  // A stored connection string keeps its ";".
  r = Run({"init", tmp_.file("kind4"), "--kind", "4", "--database", "DRIVER={SQLite3};Database=/x/his.db;"});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(VxsetupTest, CopiesTheDeliverablesBesideIt) {
  const std::string bin = tmp_.file("bin");
  fs::create_directories(bin);
  fs::copy_file(tool_, bin + "/vxsetup");
  std::ofstream(bin + "/vx_his") << "program";
  std::ofstream(bin + "/Vextodll.so") << "library";
  std::ofstream(bin + "/notes.txt") << "not delivered";
  fs::permissions(bin + "/vx_his", fs::perms::owner_all);
  ASSERT_EQ(Run({"init", folder_}, bin + "/vxsetup").code, 0);
  EXPECT_EQ(ReadFile(folder_ + "/vx_his"), "program");
  EXPECT_EQ(ReadFile(folder_ + "/Vextodll.so"), "library");
  EXPECT_TRUE((fs::status(folder_ + "/vx_his").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_FALSE(fs::exists(folder_ + "/notes.txt"));
  EXPECT_FALSE(fs::exists(folder_ + "/vxsetup"));
}

TEST_F(VxsetupTest, CipherCommandsAgreeWithTheLibrary) {
  const std::string plain = "维斯拓医院 DRIVER={SQLite3};";
  RunResult r = Run({"encrypt", plain});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, *vx::EncryptText(plain, "rnw2046@zks61738092rnw2046") + "\n");
  r = Run({"encrypt", plain, "--key", "密钥"});
  EXPECT_EQ(r.out, *vx::EncryptText(plain, "密钥") + "\n");

  std::string cipher = *vx::EncryptText(plain, "k2");
  ASSERT_EQ(Run({"init", folder_}).code, 0);
  vx::IniWrite(folder_ + "/sysset.ini", "security", "cipher_key", "k2");
  r = Run({"decrypt", cipher, "--dir", folder_});
  EXPECT_EQ(r.out, plain + "\n");

  r = Run({"encrypt", "smile \xF0\x9F\x98\x80"});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.err.empty());

  // A --dir that is no program folder is an error, never the built-in key.
  for (const char* command : {"encrypt", "decrypt"}) {
    r = Run({command, cipher, "--dir", tmp_.file("nowhere")});
    EXPECT_EQ(r.code, 1) << command;
    EXPECT_TRUE(r.out.empty()) << command;
    EXPECT_NE(r.err.find("nowhere"), std::string::npos) << command;
  }
}

TEST_F(VxsetupTest, SetUserAndShowFailures) {
  ASSERT_EQ(Run({"init", folder_}).code, 0);
  ASSERT_EQ(Run({"set-user", folder_, "zhangsan", "收费员"}).code, 0);
  vx::SetProgramFolder(folder_);
  vx::UserInfoValues user;
  EXPECT_EQ(vx::ReadUserInfoFile(&user), "zhangsan");
  EXPECT_EQ(user.roleName, "收费员");
  EXPECT_FALSE(user.platformLabel.empty());

  for (const char* bad : {"../x", "a/b", ".", "", "a\tb"}) EXPECT_EQ(Run({"set-user", folder_, bad}).code, 1) << bad;
  EXPECT_EQ(vx::ReadUserInfoFile(), "zhangsan");

  RunResult r = Run({"show", folder_ + "/lib/missing.dat"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("missing.dat"), std::string::npos);
  r = Run({"show", folder_ + "/lib/userinfo.dat", "--password", "wrong"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(Run({"no-such-command"}).code, 2);
  EXPECT_EQ(Run({"init", folder_, "--bogus"}).code, 2);
}

}  // namespace
