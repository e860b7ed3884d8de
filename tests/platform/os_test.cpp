#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/os/file_access.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "platform/text/cp936.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using vx::testing::ReadFile;
using vx::testing::TempDir;

// One value as a program reads it: `dflt` when the file or the key is
// absent, "<unreadable>" when the file is there but cannot be read.
std::string Read(const std::string& ini, const std::string& section, const std::string& key,
                 const std::string& dflt = "") {
  std::vector<std::optional<std::string>> values;
  if (vx::IniReadKeys(ini, section, {key}, values) != vx::DataFileStatus::Ok) return "<unreadable>";
  return values.at(0).value_or(dflt);
}

TEST(Cp936, RoundTripsChineseAndRefusesWhatItCannotWrite) {
  auto bytes = vx::Utf8ToCp936("住院号abc");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 3u * 2 + 3);  // two bytes per Chinese character
  EXPECT_EQ(vx::Cp936ToUtf8(*bytes), "住院号abc");
  EXPECT_FALSE(vx::Utf8ToCp936("emoji \xF0\x9F\x98\x80").has_value());
  EXPECT_FALSE(vx::Utf8ToCp936("\xFF\xFE").has_value());  // not UTF-8
  EXPECT_EQ(vx::Cp936ToUtf8(std::string("a\xFF", 2)), "a\xEF\xBF\xBD");
}

TEST(FileAccess, AFileLeftByAWriteGoesButNotOneAWriterHolds) {
  TempDir dir;
  const std::string left = dir.file("Connect.dat.writing-a1B2c3");
  std::ofstream(left) << "half";
  ASSERT_TRUE(vx::IsWritingName("Connect.dat.writing-a1B2c3"));
  // Held as a writer holds it until the file is in place.
  const int writer = ::open(left.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  bool removed = true;
  std::string error;
  EXPECT_TRUE(vx::RemoveAbandonedWriting(left, removed, error)) << error;
  EXPECT_FALSE(removed);
  EXPECT_TRUE(fs::exists(left));
  ::close(writer);
  EXPECT_TRUE(vx::RemoveAbandonedWriting(left, removed, error)) << error;
  EXPECT_TRUE(removed);
  EXPECT_FALSE(fs::exists(left));
  // Put in place or taken away meanwhile: nothing to do.
  EXPECT_TRUE(vx::RemoveAbandonedWriting(left, removed, error)) << error;
  EXPECT_FALSE(removed);
  // A write that ends leaves no such file behind.
  ASSERT_EQ(vx::ReplaceFile(dir.file("Connect.dat"), "whole", false), vx::DataFileStatus::Ok);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(vx::IsWritingName(e.path().filename().string())) << e.path();
}

TEST(IniFile, ReadsWithoutRegardToCaseAndKeepsOtherLinesOnWrite) {
  TempDir dir;
  const std::string ini = dir.file("systeminfo.ini");
  EXPECT_EQ(Read(ini, "s", "k", "dflt"), "dflt");  // missing file

  std::ofstream(ini) << "; a comment\r\n[Main]\r\nTxs = 12\r\nodd line without equals\r\n"
                        "[other]\r\nkey=\"quoted\"\r\n";
  EXPECT_EQ(Read(ini, "MAIN", "txs"), "12");
  EXPECT_EQ(Read(ini, "other", "KEY"), "quoted");
  EXPECT_EQ(Read(ini, "main", "missing", "d"), "d");

  ASSERT_TRUE(vx::IniWrite(ini, "main", "TXS", "7"));
  ASSERT_TRUE(vx::IniWrite(ini, "main", "conmain", "3"));
  ASSERT_TRUE(vx::IniWrite(ini, "new", "a", "b"));
  EXPECT_EQ(Read(ini, "main", "txs"), "7");
  EXPECT_EQ(Read(ini, "main", "conmain"), "3");
  EXPECT_EQ(Read(ini, "new", "a"), "b");
  const std::string text = ReadFile(ini);
  EXPECT_NE(text.find("; a comment"), std::string::npos);
  EXPECT_NE(text.find("odd line without equals"), std::string::npos);
  EXPECT_EQ(Read(ini, "other", "key"), "quoted");

  // Several keys at once read as one by one; an absent key is told apart
  // from an empty one.
  ASSERT_TRUE(vx::IniWrite(ini, "main", "empty", ""));
  std::vector<std::optional<std::string>> several;
  ASSERT_EQ(vx::IniReadKeys(ini, "MAIN", {"txs", "missing", "Empty", "key"}, several), vx::DataFileStatus::Ok);
  ASSERT_EQ(several.size(), 4u);
  EXPECT_EQ(several[0], std::optional<std::string>("7"));
  EXPECT_EQ(several[1], std::nullopt);
  EXPECT_EQ(several[2], std::optional<std::string>(""));
  EXPECT_EQ(several[3], std::nullopt);  // in another section
  ASSERT_EQ(vx::IniReadKeys(dir.file("none.ini"), "main", {"txs"}, several), vx::DataFileStatus::Ok);
  EXPECT_EQ(several, std::vector<std::optional<std::string>>{std::nullopt});

  EXPECT_TRUE(vx::IniWrite(dir.file("created.ini"), "x", "y", "z"));
  EXPECT_EQ(Read(dir.file("created.ini"), "X", "Y"), "z");
  EXPECT_FALSE(vx::IniWrite(dir.file("no/such/folder.ini"), "x", "y", "z"));
}

TEST(IniFile, AWriteKeepsTheFilesPermissions) {
  // sysset.ini holds the secrets and is its owner's alone; a setting written
  // at run time must not open it to others.
  TempDir dir;
  const std::string ini = dir.file("sysset.ini");
  std::ofstream(ini) << "[security]\r\ncipher_key=k\r\n";
  ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
  ASSERT_TRUE(vx::IniWrite(ini, "vextoraset", "nostepwin", "Y"));
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Read(ini, "security", "cipher_key"), "k");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(IniFile, AValueItHoldsAlreadyIsNotWrittenAgain) {
  // The page shown last is written at every start: unchanged, the file stays
  // as it is (no new file, no flush to disk).
  TempDir dir;
  const std::string ini = dir.file("systeminfo.ini");
  vx::testing::WriteFile(ini, "[erpvexto]\r\ntxs=10\r\nconmain = \"2\"\r\n");
  const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, ini.c_str(), times, 0), 0);
  struct stat before {};
  ASSERT_EQ(::stat(ini.c_str(), &before), 0);
  auto unchanged = [&] {
    struct stat now {};
    return ::stat(ini.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
           now.st_mtim.tv_sec == before.st_mtim.tv_sec;
  };
  ASSERT_TRUE(vx::IniWrite(ini, "ERPVEXTO", "txs", "10"));
  ASSERT_TRUE(vx::IniWrite(ini, "erpvexto", "conmain", "2"));
  EXPECT_TRUE(unchanged());
  ASSERT_TRUE(vx::IniWrite(ini, "erpvexto", "conmain", "3"));
  EXPECT_FALSE(unchanged());
  EXPECT_EQ(ReadFile(ini), "[erpvexto]\r\ntxs=10\r\nconmain=3\r\n");
}

TEST(IniFile, SkipsAByteOrderMarkAndKeepsItOnWrite) {
  TempDir dir;
  const std::string ini = dir.file("sysset.ini");
  vx::testing::WriteFile(ini, "\xEF\xBB\xBF[security]\r\nadmin_login=\r\n");
  EXPECT_EQ(Read(ini, "security", "admin_login", "tovrisk"), "");
  ASSERT_TRUE(vx::IniWrite(ini, "SECURITY", "cipher_key", "k"));
  const std::string text = ReadFile(ini);
  EXPECT_EQ(text, "\xEF\xBB\xBF[security]\r\nadmin_login=\r\ncipher_key=k\r\n");
}

TEST(IniFile, AChangedFileIsReadAgainWhateverKeepsItsLook) {
  // Each case rewrites a file read a minute after it was written (read
  // from memory from then on) so that it looks the same but for one mark.
  struct Case {
    const char* what;
    std::function<void(const std::string& ini)> change;
  } cases[] = {
      {"rewritten in place to the same size and time",
       [](const std::string& ini) {
         struct stat st {};
         ::stat(ini.c_str(), &st);
         vx::testing::WriteFile(ini, "[security]\nadmin_login=clerk\n");
         const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
         ::utimensat(AT_FDCWD, ini.c_str(), times, 0);
       }},
      {"replaced by a write of the key", [](const std::string& ini) {
         ASSERT_TRUE(vx::IniWrite(ini, "security", "admin_login", "clerk"));
       }},
      {"removed", [](const std::string& ini) { fs::remove(ini); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string ini = dir.file("sysset.ini");
    vx::testing::WriteFile(ini, "[security]\nadmin_login=admin\n");
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ini.c_str(), times, 0), 0);
    EXPECT_EQ(Read(ini, "security", "admin_login", "none"), "admin");
    EXPECT_EQ(Read(ini, "Security", "ADMIN_LOGIN", "none"), "admin");
    c.change(ini);
    EXPECT_EQ(Read(ini, "security", "admin_login", "none"), fs::exists(ini) ? "clerk" : "none");
  }
}

// A settings file that is there but cannot be read is told apart from one
// without settings (its defaults could be the very values it was written to
// change; the caller reports it), and is never written over.
TEST(IniFileDeathTest, AFileThatCannotBeReadIsToldApartFromDefaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::string ini = dir.file("sysset.ini");
  struct Case {
    const char* what;
    std::function<void()> make;
    bool asAnotherUser = false;
  } cases[] = {
      {"a pipe, never waited on", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directory(ini); }},
      {"larger than any settings file",
       [&] { vx::testing::WriteFile(ini, "[security]\n" + std::string(vx::kMaxIniFileSize, ';')); }},
      {"readable by its owner only",
       [&] {
         vx::testing::WriteFile(ini, "[security]\nadmin_login=\n");
         ::chmod(ini.c_str(), 0600);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(ini);
    c.make();
    if (c.asAnotherUser) {
      // Root reads any file: this case reads as another user, in a child.
      EXPECT_EXIT(
          {
            if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
            if (::getuid() != 0) ::chmod(ini.c_str(), 0);
            std::_Exit(Read(ini, "security", "admin_login", "tovrisk") == "<unreadable>" ? 0 : 1);
          },
          ::testing::ExitedWithCode(0), "");
      continue;
    }
    const auto before = fs::status(ini).type();
    const std::string content = fs::is_regular_file(ini) ? ReadFile(ini) : "";
    std::vector<std::optional<std::string>> values = {"left from before"};
    EXPECT_EQ(vx::IniReadKeys(ini, "security", {"admin_login"}, values), vx::DataFileStatus::ReadFailed);
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(vx::IniWrite(ini, "security", "admin_login", "x"));
    EXPECT_EQ(fs::status(ini).type(), before);
    if (!content.empty()) {
      EXPECT_EQ(ReadFile(ini), content);
    }
  }
  // The secrets are such settings: none of them is given its default.
  fs::remove_all(ini);
  ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
  vx::SetProgramFolder(dir.path());
  vx::SecuritySettings s;
  EXPECT_EQ(vx::ReadSecuritySettings(s), vx::DataFileStatus::ReadFailed);
  EXPECT_TRUE(s.datafilePassword.empty() && s.cipherKey.empty() && s.adminLogin.empty());
  vx::SetProgramFolder("");
}

// What the process keeps of the files is the main thread's: a read from
// another thread is a fault of the caller.
TEST(IniFileDeathTest, IsReadOnTheMainThreadOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::string ini = dir.file("sysset.ini");
  vx::testing::WriteFile(ini, "[security]\nadmin_login=admin\n");
  EXPECT_DEATH(std::thread([&] { Read(ini, "security", "admin_login"); }).join(), "thread rule broken");
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessSet) {
  EXPECT_EQ(vx::ProgramFolder(), fs::path(vx::ProgramFilePath()).parent_path().string());
  EXPECT_EQ(vx::ProgramFileName(), "platform_os_test");
  vx::SetProgramFolder("/opt/his/");
  EXPECT_EQ(vx::ProgramFolder(), "/opt/his");
  EXPECT_EQ(vx::ProgramPath("lib/Connect.dat"), "/opt/his/lib/Connect.dat");
  vx::SetProgramFolder("");
}

TEST(SecuritySettings, DefaultsUntilSysSetIniSaysOtherwise) {
  TempDir dir;
  vx::SetProgramFolder(dir.path());
  vx::SecuritySettings s;
  ASSERT_EQ(vx::ReadSecuritySettings(s), vx::DataFileStatus::Ok);
  EXPECT_EQ(s.adminLogin, "tovrisk");
  EXPECT_EQ(s.cipherKey.size(), 26u);
  EXPECT_FALSE(s.datafilePassword.empty());
  ASSERT_TRUE(vx::IniWrite(dir.file("sysset.ini"), "security", "admin_login", ""));
  ASSERT_TRUE(vx::IniWrite(dir.file("sysset.ini"), "security", "cipher_key", "k2"));
  ASSERT_EQ(vx::ReadSecuritySettings(s), vx::DataFileStatus::Ok);
  EXPECT_EQ(s.adminLogin, "");  // an empty setting turns the built-in login off
  EXPECT_EQ(s.cipherKey, "k2");
  vx::SetProgramFolder("");
}

}  // namespace
