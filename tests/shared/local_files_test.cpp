/*
 * Tests the readers and writers of the four protected value files in a program folder's lib
 * directory: systeminfo, userinfo, images and Connect. Each fixture test works on a temporary
 * folder set as the program folder. Files are written under the data-file password from the
 * security settings, and Connect.dat's values are also enciphered with the cipher key. A failed
 * read or write shows an error box carrying a code and ends the process with exit code 1. The
 * tests catch this in EXPECT_EXIT child processes, where a scoped message port sends the box to
 * stderr.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/datafile/file_key.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/os/program_folder.h"
#include "platform/ui/message_port.h"
#include "shared/local_files.h"
#include "shared/module_values.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"
#include "tests/support/stderr_message_port.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using vx::DataFileStatus;
using vx::DataValue;

namespace {

using vx::testing::ReadFile;

// T makes a text value and B a byte value, the two kinds of value these files hold.
DataValue T(const std::string& s) { return {DataValue::Text, s}; }
DataValue B(const std::string& s) { return {DataValue::Bytes, s}; }

using StderrPort = vx::testing::StderrMessagePort;

// A program folder of its own with the four files under lib/ as the
// installer leaves them.
class LocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vx_local_files_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so tmpl must be a writable array. Its result is the
    // new folder's path.
    dir_ = mkdtemp(tmpl);
    fs::create_directories(dir_ + "/lib");
    // The program folder is set before any write because the readers and the settings look for
    // lib/ and sysset.ini there.
    vx::SetProgramFolder(dir_);
    // Twelve values in reader order: 1 the system name, 2 the subtitle, 3 logo bytes, 4 to 8
    // texts, 9 banner bytes, 10 a text, 11 an empty program-set name, and 12 empty bytes.
    Write("lib/systeminfo.dat", {T("维斯拓医院信息系统"), T("住院管理"), B("logo"), T("4"), T("5"), T("6"),
                                 T("7"), T("8"), B("banner"), T("10"), T(""), B("")});
    Write("lib/userinfo.dat", {T("住院平台"), T(""), T("张三"), T("收费员"), T("")});
    Write("lib/images.dat", {B("one"), B(std::string("t\0wo", 4)), B("three")});
    // Seven values, each enciphered by WriteConnection: the last connection string (empty),
    // server, database, user, password, port and kind.
    WriteConnection({"", "db.example", "his", "sa", "密码", "5432", "7"});
  }
  void TearDown() override {
    // The program folder is cleared before the delete, so nothing later resolves paths into the
    // removed folder.
    vx::SetProgramFolder("");
    fs::remove_all(dir_);
  }

  std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }

  void Write(const std::string& relative, const std::vector<DataValue>& values) {
    ASSERT_EQ(vx::WriteProtectedValues(Path(relative), vx::LoadSecuritySettings().datafilePassword, values,
                                       false),
              DataFileStatus::Ok);
  }

  void WriteConnection(const std::vector<std::string>& plain) {
    std::vector<DataValue> values;
    // Each value is enciphered with the current cipher key and stored as text. The dereference
    // relies on these inputs enciphering.
    for (const std::string& p : plain) values.push_back(T(*vx::EncryptText(p, vx::LoadSecuritySettings().cipherKey)));
    Write("lib/Connect.dat", values);
  }

  std::string dir_;
};

TEST_F(LocalFilesTest, ReadersDeliverTheirValues) {
  vx::SystemInfoValues sys;
  EXPECT_EQ(vx::ReadSystemInfoFile(&sys), "维斯拓医院信息系统");
  EXPECT_EQ(sys.systemSubtitle, "住院管理");
  EXPECT_EQ(sys.logoPicture, "logo");
  // texts4to8 holds values 4 through 8, so index 4 is value 8.
  EXPECT_EQ(sys.texts4to8[4], "8");
  EXPECT_EQ(sys.bannerPicture, "banner");
  EXPECT_EQ(sys.text10, "10");
  // Value 11 empty: the running program's name ("shared_local_files_test" has no ".").
  EXPECT_EQ(sys.programSetName, vx::ProgramFileName());

  vx::UserInfoValues user;
  EXPECT_EQ(vx::ReadUserInfoFile(&user), "张三");
  EXPECT_EQ(user.platformLabel, "住院平台");
  EXPECT_EQ(user.roleName, "收费员");

  vx::ImageSetValues images;
  vx::ReadImageSetFile(images);
  EXPECT_EQ(images.picture2, std::string("t\0wo", 4));
  EXPECT_EQ(images.picture3, "three");

  vx::ConnectionSettings conn;
  EXPECT_EQ(vx::ReadConnectionFile(&conn), "db.example");
  EXPECT_EQ(conn.lastConnectionString, "");  // an empty value deciphers to an empty text
  EXPECT_EQ(conn.database, "his");
  EXPECT_EQ(conn.password, "密码");
  EXPECT_EQ(conn.port, "5432");
  EXPECT_EQ(conn.kind, "7");
  // Called with no argument it still returns the server.
  EXPECT_EQ(vx::ReadConnectionFile(), "db.example");

  // Module() is reset so the two Init calls below must fill it from the files.
  vx::Module() = {};
  vx::InitMessageCaption();
  vx::InitProgramIdentity();
  EXPECT_EQ(vx::Module().messageCaption, "维斯拓医院信息系统");
  EXPECT_EQ(vx::Module().systemDisplayName, "维斯拓医院信息系统");
  EXPECT_EQ(vx::Module().programSetName, vx::ProgramFileName());

  // systeminfo.dat is rewritten with value 11 set. The next InitProgramIdentity reads the file
  // again and takes the stored name.
  Write("lib/systeminfo.dat", {T("a"), T(""), B(""), T(""), T(""), T(""), T(""), T(""), B(""), T(""),
                               T("住院套件"), B("")});
  vx::InitProgramIdentity();
  EXPECT_EQ(vx::Module().programSetName, "住院套件");
}

// The cut is at the last dot only: "vx.his.v2.exe" gives "vx.his.v2". A name without a dot stays
// whole, ".hidden" becomes empty, and a stored name wins.
TEST(ProgramSetName, EmptyStoredNameTakesTheProgramNameBeforeItsLastDot) {
  struct {
    const char* stored;
    const char* program;
    const char* expected;
  } cases[] = {{"", "vx_his.exe", "vx_his"}, {"", "vx.his.v2.exe", "vx.his.v2"}, {"", "vx_his", "vx_his"},
               {"", ".hidden", ""},          {"套件", "vx_his.exe", "套件"}};
  for (const auto& c : cases) EXPECT_EQ(vx::ResolveProgramSetName(c.stored, c.program), c.expected) << c.program;
}

TEST_F(LocalFilesTest, WritingValueOneKeepsTheOthersByteForByte) {
  std::string before[7], after[7];
  // The raw reader gives the seven stored texts still enciphered, so values 2 to 7 are compared
  // exactly as stored.
  ASSERT_EQ(vx::ReadConnectionValuesRaw(before), DataFileStatus::Ok);
  vx::WriteConnectionFile(std::string("DRIVER={PostgreSQL ANSI};DATABASE=his;"));
  ASSERT_EQ(vx::ReadConnectionValuesRaw(after), DataFileStatus::Ok);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(after[i], before[i]) << "value " << i + 1;
  EXPECT_EQ(vx::DecryptText(after[0], vx::LoadSecuritySettings().cipherKey),
            "DRIVER={PostgreSQL ANSI};DATABASE=his;");
  // The same string again (the next connection that works) leaves the file
  // as it is: not even rewritten.
  struct stat written {}, again {};
  stat(Path("lib/Connect.dat").c_str(), &written);
  vx::WriteConnectionFile(std::string("DRIVER={PostgreSQL ANSI};DATABASE=his;"));
  stat(Path("lib/Connect.dat").c_str(), &again);
  // A write that put a new file in place would give a new inode, and equal inodes show that did
  // not happen.
  EXPECT_EQ(again.st_ino, written.st_ino);

  // The arguments are positional optionals where nullopt keeps a value. This call sets value 2
  // (server) and value 7 (kind), and leaves the connection string and user as they were.
  vx::WriteConnectionFile(std::nullopt, std::string("10.0.0.5"), std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, std::string("0"));
  vx::ConnectionSettings conn;
  EXPECT_EQ(vx::ReadConnectionFile(&conn), "10.0.0.5");
  EXPECT_EQ(conn.lastConnectionString, "DRIVER={PostgreSQL ANSI};DATABASE=his;");
  EXPECT_EQ(conn.kind, "0");
  EXPECT_EQ(conn.user, "sa");
  // lib still holds exactly four files, so no temporary or backup file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("lib")), fs::directory_iterator()), 4);
}

TEST_F(LocalFilesTest, SecretsComeFromTheSettingsFile) {
  // A password an operator chose, or the folder's random key.
  for (const std::string& secret : {std::string("另一个"), vx::datafile::NewFolderKeySetting()}) {
    SCOPED_TRACE(secret);
    // The file has CRLF lines and a [security] section. Its datafile_password and cipher_key apply
    // both to the fixture's writes and to the readers.
    std::ofstream(Path("sysset.ini")) << "[security]\r\ndatafile_password=" << secret << "\r\ncipher_key=k2\r\n";
    Write("lib/userinfo.dat", {T(""), T(""), T("李四"), T(""), T("")});
    WriteConnection({"", "srv2", "", "", "", "", "4"});
    EXPECT_EQ(vx::ReadUserInfoFile(), "李四");
    EXPECT_EQ(vx::ReadConnectionFile(), "srv2");
    std::string raw[7];
    ASSERT_EQ(vx::ReadConnectionValuesRaw(raw), DataFileStatus::Ok);
    // Value 2 was enciphered with k2 from the file, not with the default key.
    EXPECT_EQ(raw[1], *vx::EncryptText("srv2", "k2"));
    // systeminfo.dat was written under the default password: no longer readable.
    EXPECT_EXIT(
        {
          StderrPort port;
          vx::ScopedMessagePort guard(port);
          vx::ReadSystemInfoFile();
        },
        ::testing::ExitedWithCode(1), "SYSTEMR");
  }
}

TEST(LocalFileMessages, AreTheSystemsTexts) {
  struct {
    const char* code;
    const char* text;
  } cases[] = {
      {"SYSTEMO", "系统关键文件错误，请与技术人员联系！错误代码：SYSTEMO"},
      {"SYSTEMR", "系统关键文件错误，请与技术人员联系！错误代码：SYSTEMR"},
      {"USERO", "系统关键文件错误，请与技术人员联系！错误代码：USERO"},
      {"USERR", "系统关键文件错误，请与技术人员联系！错误代码：USERR"},
      {"CONNO", "文件系统错误，请关闭后运行！错误代码：CONNO"},
      {"CONNR", "文件系统错误，请关闭后运行！错误代码：CONNR"},
      {"CONND", "系统关键文件错误，请与技术人员联系！CONND"},
      {"CONNW", "系统关键文件错误，请与技术人员联系！CONNW"},
      {"IMAGEO", "系统关键文件错误，请与技术人员联系！错误代码：IMAGEO"},
      {"IMAGER", "系统关键文件错误，请与技术人员联系！错误代码：IMAGER"},
      {"CONND-CONNECT", "文件系统错误，请关闭后运行！错误代码：CONND"},
  };
  // "CONND-CONNECT" shows as CONND with the file-system wording rather than its own code.
  for (const auto& c : cases) EXPECT_EQ(vx::LocalFileMessage(c.code), c.text) << c.code;

  // The box is an error box, then the program ends with code 1.
  EXPECT_EXIT(
      {
        StderrPort port;
        vx::ScopedMessagePort guard(port);
        vx::FailLocalFile("USERR");
      },
      ::testing::ExitedWithCode(1), "\\[错误\\] 系统关键文件错误，请与技术人员联系！错误代码：USERR");
}

// Each case starts from fresh files and removes one, writing a damaged one in its place where
// asked. It then runs the call in a child process and expects exit code 1 with the code in the
// text. A missing file gives the O code and a damaged one the R code.
TEST_F(LocalFilesTest, EachFailureEndsTheProgramWithItsCode) {
  struct Case {
    const char* code;
    const char* file;                 // removed, or replaced by damage
    bool damage;                      // false: missing
    std::function<void()> call;
  };
  const Case cases[] = {
      {"SYSTEMO", "lib/systeminfo.dat", false, [] { vx::ReadSystemInfoFile(); }},
      {"SYSTEMO", "lib/systeminfo.dat", false, [] { vx::InitMessageCaption(); }},
      {"SYSTEMR", "lib/systeminfo.dat", true, [] { vx::InitProgramIdentity(); }},
      {"USERO", "lib/userinfo.dat", false, [] { vx::ReadUserInfoFile(); }},
      {"USERR", "lib/userinfo.dat", true, [] { vx::ReadUserInfoFile(); }},
      {"CONNO", "lib/Connect.dat", false, [] { vx::ReadConnectionFile(); }},
      {"CONNR", "lib/Connect.dat", true, [] { vx::ReadConnectionFile(); }},
      {"CONNO", "lib/Connect.dat", false, [] { vx::WriteConnectionFile(std::string("x")); }},
      {"CONNR", "lib/Connect.dat", true, [] { vx::WriteConnectionFile(std::string("x")); }},
      {"IMAGEO", "lib/images.dat", false, [] {
         vx::ImageSetValues v;
         vx::ReadImageSetFile(v);
       }},
      {"IMAGER", "lib/images.dat", true, [] {
         vx::ImageSetValues v;
         vx::ReadImageSetFile(v);
       }},
  };
  for (const Case& c : cases) {
    // TearDown and SetUp are called again so every case sees all four original files.
    TearDown();  // fresh files for each case
    SetUp();
    const std::string path = Path(c.file);
    fs::remove(path);
    // Damage: a file of the right format with the wrong kinds of values.
    if (c.damage) Write(c.file, {B("x")});
    const std::string pattern = std::string("\\[错误\\] .*错误代码：") + c.code;
    EXPECT_EXIT(
        {
          StderrPort port;
          vx::ScopedMessagePort guard(port);
          c.call();
        },
        ::testing::ExitedWithCode(1), pattern)
        << c.code;
    EXPECT_EQ(fs::exists(path), c.damage) << c.code << ": nothing creates the file";
  }
}

// Both failing writes end the process before Connect.dat changes. The signal and file-size limits
// are set inside EXPECT_EXIT, which runs its statement in a child process, so they do not reach
// the checks that follow.
TEST_F(LocalFilesTest, AFailedConnectionWriteKeepsTheStoredSettings) {
  const std::string before = ReadFile(Path("lib/Connect.dat"));
  // A text the cipher cannot take.
  EXPECT_EXIT(
      {
        StderrPort port;
        vx::ScopedMessagePort guard(port);
        vx::WriteConnectionFile(std::string("smile \xF0\x9F\x98\x80"));
      },
      ::testing::ExitedWithCode(1), "！CONNW");
  // A write that fails part way: files may not grow past 150 bytes (room for
  // the message on the captured stderr, not for the new settings file).
  EXPECT_EXIT(
      {
        StderrPort port;
        vx::ScopedMessagePort guard(port);
        signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = 150;
        setrlimit(RLIMIT_FSIZE, &r);
        vx::WriteConnectionFile(std::string("DRIVER={SQLite3};Database=x;"));
      },
      ::testing::ExitedWithCode(1), "！CONNW");
  // The stored bytes are unchanged and lib still holds four files.
  EXPECT_EQ(ReadFile(Path("lib/Connect.dat")), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("lib")), fs::directory_iterator()), 4);
}

}  // namespace
