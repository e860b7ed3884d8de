#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QImage>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "shared/local_files.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"
#include "tests/support/cut_short.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/vxsetup/program_folder_setup.h"

namespace fs = std::filesystem;

namespace {
// The permission bits of each file renamed to the name sysset.ini while
// `g_watchRenames` is set: the moments it becomes visible under that name
// (this test's link wraps rename).
bool g_watchRenames = false;
std::vector<unsigned> g_syssetModes;
}  // namespace

extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __wrap_rename(const char* from, const char* to) {
  struct stat st {};
  if (g_watchRenames && fs::path(to).filename() == "sysset.ini" && ::stat(from, &st) == 0)
    g_syssetModes.push_back(st.st_mode & 0777);
  return __real_rename(from, to);
}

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

  // A copy of vxsetup beside a small desktop program of its own (`name` in
  // the scratch folder), for a folder on a small disk: the tool puts only
  // what lies beside it into the folders it makes.
  std::string ToolBesideSmallProgram(const std::string& name, const std::string& program) {
    const std::string bin = tmp_.file(name);
    fs::create_directory(bin);
    fs::copy_file(tool_, bin + "/vxsetup");
    vx::testing::WriteFile(bin + "/vx_his", program);
    return bin + "/vxsetup";
  }

  // Runs vxsetup (or another copy of it) with `args`.
  RunResult Run(std::vector<std::string> args, const std::string& tool = std::string()) {
    args.insert(args.begin(), tool.empty() ? tool_ : tool);
    return vx::testing::RunProgram(std::move(args));
  }

  // Adds the account `login` with `role` to the database of folder_.
  void AddAccount(const std::string& login, const std::string& role) {
    const RunResult r = Run({"sql", folder_,
                             "insert into system_password ([登陆名],[角色策略],[帐号状态],[密码散列]) values ('" + login +
                                 "','" + role + "','正常','')"});
    ASSERT_EQ(r.code, 0) << r.err;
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
  EXPECT_EQ(vx::ReadSetting(folder_ + "/sysset.ini", "security", "cipher_key"), "rnw2046@zks61738092rnw2046");
  EXPECT_EQ(vx::ReadSetting(folder_ + "/sysset.ini", "security", "admin_login"), "tovrisk");
  // The data files' secret is a random key of the folder's own.
  const std::string key = vx::ReadSetting(folder_ + "/sysset.ini", "security", "datafile_password");
  EXPECT_EQ(key.substr(0, 4), "key:");
  EXPECT_EQ(key.size(), 4u + 64u);
  EXPECT_EQ(vx::ReadSetting(folder_ + "/systeminfo.ini", "erpvexto", "txs"), "10");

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

// The secrets' file is its owner's alone from its first byte on: every file
// that becomes sysset.ini is so already, whatever the umask.
TEST_F(VxsetupTest, SyssetIniIsNeverOpenToOthers) {
  vx::setup::FolderSetupOptions options;
  options.dir = folder_;
  const mode_t umaskWas = ::umask(022);
  g_watchRenames = true;
  std::string error;
  const bool made = vx::setup::MakeProgramFolder(options, error);
  g_watchRenames = false;
  ::umask(umaskWas);
  ASSERT_TRUE(made) << error;
  ASSERT_FALSE(g_syssetModes.empty());
  for (unsigned mode : g_syssetModes) EXPECT_EQ(mode, 0600u);
}

// What init makes is its owner's alone whatever the umask: the folders it
// makes (the program folder and the parents it lacked included), and the
// files that hold secrets, patients and passwords.
TEST_F(VxsetupTest, InitMakesNothingOpenToOthers) {
  const std::string dir = tmp_.file("parent/his");
  vx::setup::FolderSetupOptions options;
  options.dir = dir;
  const mode_t umaskWas = ::umask(0);
  std::string error;
  const bool made = vx::setup::MakeProgramFolder(options, error);
  ::umask(umaskWas);
  ASSERT_TRUE(made) << error;
  for (const std::string& folder :
       {tmp_.file("parent"), dir, dir + "/lib", dir + "/data", dir + "/help", dir + "/Recent"})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  for (const std::string& file : {dir + "/sysset.ini", dir + "/data/his.db"})
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << file;
}

// A file system of the test's own, small enough to fill, in a mount
// namespace of the test process (it goes with the process, and nothing
// outside sees it).
class SmallDisk {
 public:
  SmallDisk(const std::string& at, size_t bytes) : at_(at) {
    const std::string size = "size=" + std::to_string(bytes);
    mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Fills the disk with one file, so that `room` bytes stay free.
  bool LeaveRoom(size_t room) {
    Empty();
    struct statvfs vfs {};
    if (::statvfs(at_.c_str(), &vfs) != 0) return false;
    const size_t avail = static_cast<size_t>(vfs.f_bavail) * vfs.f_frsize;
    if (avail <= room) return true;
    const int fd = ::open((at_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const bool filled = fd >= 0 && ::posix_fallocate(fd, 0, static_cast<off_t>(avail - room)) == 0;
    if (fd >= 0) ::close(fd);
    return filled;
  }
  void Empty() { ::unlink((at_ + "/filler").c_str()); }
  // Makes the disk read-only.
  bool ReadOnly() { return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  std::string at_;
  bool mounted_ = false;
};

// What a folder holds: each entry's kind, permission bits and (for a file)
// size and a digest of its bytes.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const fs::file_status st = entry.symlink_status();
    std::string what = std::to_string(static_cast<int>(st.type())) + " " +
                       std::to_string(static_cast<unsigned>(st.permissions()));
    if (fs::is_regular_file(st)) {
      const std::string bytes = ReadFile(entry.path().string());
      what += " " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>()(bytes));
    }
    out[fs::relative(entry.path(), dir).string()] = what;
  }
  return out;
}

// A forced init over a folder that holds data fails on a disk that fills up
// at whatever step it reaches, and says it could not write: the folder
// stays exactly as it was (its database, deliverables, settings), until
// there is room for all of it. Then the database keeps its rows and gets
// the table it lacked.
TEST_F(VxsetupTest, AFailedForcedInitLeavesTheFolderAsItWas) {
  const std::string at = tmp_.file("disk");
  fs::create_directory(at);
  SmallDisk disk(at, 32u << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
  // Two releases, each beside its own copy of the tool.
  for (const std::string release : {"1", "2"}) ToolBesideSmallProgram("release" + release, "release " + release);
  const std::string dir = at + "/his";
  ASSERT_EQ(Run({"init", dir, "--demo"}, tmp_.file("release1/vxsetup")).code, 0);
  ASSERT_EQ(Run({"sql", dir, "insert into system_info ([项目],[项目值]) values ('本院','数据')"}).code, 0);
  ASSERT_EQ(Run({"sql", dir, "drop table list_tx"}).code, 0);
  const std::map<std::string, std::string> before = Contents(dir);

  // From no room at all up to more than the new files need, a page at a time.
  int failed = 0;
  RunResult r;
  for (size_t room = 0; room <= (1u << 20); room += 4096) {
    SCOPED_TRACE("room " + std::to_string(room));
    ASSERT_TRUE(disk.LeaveRoom(room));
    r = Run({"init", dir, "--force"}, tmp_.file("release2/vxsetup"));
    disk.Empty();
    if (r.code == 0) break;
    ++failed;
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("vxsetup init: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot read"), std::string::npos) << r.err;  // what failed is a write
    EXPECT_TRUE(Contents(dir) == before);
  }
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_GE(failed, 6);
  EXPECT_EQ(ReadFile(dir + "/vx_his"), "release 2");
  EXPECT_EQ(Run({"sql", dir, "select [项目值] from system_info where [项目]='本院'"}).out, "数据\n");
  EXPECT_EQ(Run({"sql", dir, "select count([ID]) from system_password where [登陆名]='admin'"}).out, "1\n");
  EXPECT_EQ(Run({"sql", dir, "select count([ID]) from list_tx"}).out, "0\n");
}

// An init cut short (a crash, a kill) at a rename. Cut short while its new
// files are still being made, it leaves nothing a later command minds. Cut
// short while it put them in place, the next command puts the rest in place.
// What an earlier release left with files of the folder moved out stops
// every init, which says where they are: none of them is lost.
TEST_F(VxsetupTest, AnInitCutShortIsEndedByTheNextCommand) {
  auto initCutShortAt = [&](bool force, const char* renameTo, int nth) {
    std::vector<std::string> args = {"init", folder_};
    if (force) args.push_back("--force");
    return vx::testing::CutShort(args, renameTo, nth) == 137;
  };
  auto stagingFolders = [&] {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.path().filename().string().starts_with(".vxsetup-")) found.push_back(e.path().string());
    return found;
  };

  ASSERT_TRUE(initCutShortAt(false, "sysset.ini", 1));
  ASSERT_EQ(stagingFolders().size(), 1u);
  RunResult r = Run({"init", folder_});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(stagingFolders().empty());

  // Cut short while it took away what it had replaced, every new file in
  // place: nothing of it is wanted, the next init goes on and takes it away.
  const std::string taken = folder_ + "/.vxsetup-done-Ab12Cd";
  fs::create_directories(taken + "/.replaced/lib");
  vx::testing::WriteFile(taken + "/.replaced/lib/systeminfo.dat", "old");
  r = Run({"init", folder_, "--force"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fs::exists(taken));

  // While another command works on the folder, an init leaves it alone.
  {
    const int held = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_directories(taken + "/.replaced/lib");
    r = Run({"init", folder_, "--force"});
    ::close(held);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("another vxsetup command is working on " + folder_), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(taken));
  }

  // Cut short with the folder's lib/Connect.dat moved out and the new one
  // not yet in place (the renames onto its name write the new one, move the
  // old one out, and put the new one in place): the next command, whatever
  // it is, puts the new files in place first.
  ASSERT_EQ(Run({"sql", folder_, "insert into system_info ([项目],[项目值]) values ('本院','数据')"}).code, 0);
  ASSERT_TRUE(initCutShortAt(true, "lib/Connect.dat", 3));
  ASSERT_FALSE(fs::exists(folder_ + "/lib/Connect.dat"));
  r = Run({"sql", folder_, "select [项目值] from system_info where [项目]='本院'"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "数据\n");
  EXPECT_NE(r.err.find("a set-up of " + folder_ + " that did not end is finished"), std::string::npos) << r.err;
  EXPECT_TRUE(stagingFolders().empty());

  // An earlier release wrote down no steps: what its set-up moved out stays
  // where it is until the operator puts it back; folders left empty there
  // stop nothing.
  const std::string earlier = folder_ + "/.vxsetup-new-Ef34Gh";
  fs::create_directories(earlier + "/.replaced/lib");
  vx::testing::WriteFile(earlier + "/.replaced/lib/Connect.dat", "the folder's own");
  for (const bool force : {false, true}) {
    r = Run(force ? std::vector<std::string>{"init", folder_, "--force"} : std::vector<std::string>{"init", folder_});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(earlier + "/.replaced holds files of"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(earlier + "/.replaced/lib/Connect.dat"), "the folder's own");
  }
  fs::remove(earlier + "/.replaced/lib/Connect.dat");
  r = Run({"init", folder_, "--force"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(stagingFolders().empty());
}

// A folder set up again keeps the secret of the data files it keeps: one
// that ran on the built-in password (no setting) still opens its login file
// and picture cache afterwards; a new folder gets a random key.
TEST_F(VxsetupTest, InitAgainKeepsTheSecretOfTheFilesItKeeps) {
  ASSERT_EQ(Run({"init", folder_}).code, 0);
  const std::string sysset = folder_ + "/sysset.ini";
  EXPECT_EQ(vx::ReadSetting(sysset, "security", "datafile_password").substr(0, 4), "key:");
  // The folder as it was before folders had keys: no setting, its files
  // sealed under the built-in password.
  std::string kept;
  std::istringstream lines(ReadFile(sysset));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("datafile_password=", 0) != 0) kept += line + "\n";
  vx::testing::WriteFile(sysset, kept);
  ASSERT_EQ(vx::ReadSetting(sysset, "security", "datafile_password", "absent"), "absent");
  ASSERT_EQ(vx::WriteProtectedValues(folder_ + "/lib/userinfo.dat", vx::kDefaultDataFilePassword,
                                     {{vx::DataValue::Text, "住院平台"}, {vx::DataValue::Text, "张三"}}, false),
            vx::DataFileStatus::Ok);

  RunResult r = Run({"init", folder_, "--force"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string secret = vx::ReadSetting(sysset, "security", "datafile_password");
  std::vector<vx::DataValue> values;
  EXPECT_EQ(vx::ReadAnyProtectedValues(folder_ + "/lib/userinfo.dat", secret, values), vx::DataFileStatus::Ok);
  EXPECT_EQ(vx::ReadAnyProtectedValues(folder_ + "/lib/Connect.dat", secret, values), vx::DataFileStatus::Ok);
}

TEST_F(VxsetupTest, InitReplacesNothingWithoutForce) {
  ASSERT_EQ(Run({"init", folder_}).code, 0);
  const std::string connect = ReadFile(folder_ + "/lib/Connect.dat");
  RunResult r = Run({"init", folder_});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ + "/lib/Connect.dat"), connect);

  // With --force the files are made again; the folder's own secrets stay.
  vx::IniWrite(folder_ + "/sysset.ini", "security", "datafile_password", "本院口令");
  ASSERT_EQ(Run({"init", folder_, "--force"}).code, 0);
  EXPECT_EQ(vx::ReadSetting(folder_ + "/sysset.ini", "security", "datafile_password"), "本院口令");
  struct stat st {};
  ASSERT_EQ(stat((folder_ + "/sysset.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  vx::SetProgramFolder(folder_);
  vx::ConnectionSettings conn;
  vx::ReadConnectionFile(&conn);
  EXPECT_EQ(conn.kind, "4");
  std::vector<vx::DataValue> values;
  EXPECT_EQ(vx::ReadAnyProtectedValues(folder_ + "/lib/Connect.dat", "kpw4471@trvz80935512bluehaven", values),
            vx::DataFileStatus::ReadFailed);
  r = Run({"show", folder_ + "/lib/Connect.dat"});  // finds the folder's password itself
  EXPECT_EQ(r.code, 0) << r.err;
}

// Init writes only where the folder is its own: a folder that holds other
// things is left alone unless the operator says --force, and a sub-folder
// that is a link elsewhere is never written through (not with --force
// either: the root folder's lib is such a link).
TEST_F(VxsetupTest, InitFillsOnlyAFolderOfItsOwn) {
  fs::create_directories(folder_ + "/.ssh");
  vx::testing::WriteFile(folder_ + "/.ssh/authorized_keys", "key");
  RunResult r = Run({"init", folder_});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no program folder"), std::string::npos) << r.err;
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(folder_), fs::recursive_directory_iterator()), 2);
  r = Run({"init", folder_, "--force"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(folder_ + "/.ssh/authorized_keys"), "key");
  EXPECT_TRUE(fs::is_regular_file(folder_ + "/lib/Connect.dat"));

  for (const std::string sub : {"lib", "data", "help", "Recent"}) {
    SCOPED_TRACE(sub);
    const std::string dir = tmp_.file("linked_" + sub), elsewhere = tmp_.file("elsewhere_" + sub);
    fs::create_directories(dir);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, dir + "/" + sub);
    r = Run({"init", dir, "--force"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }

  // The folder's database is a plain file of its own: init leaves anything
  // else in its place (and what a link names) as it is.
  const std::string outside = tmp_.file("outside.db");
  vx::testing::WriteFile(outside, "");
  ::chmod(outside.c_str(), 0644);
  const std::string db = folder_ + "/data/his.db";
  const std::pair<const char*, std::function<void()>> notPlain[] = {
      {"a link to a file elsewhere", [&] { fs::create_symlink(outside, db); }},
      {"a link to a file of the folder", [&] { fs::create_symlink("../lib/Connect.dat", db); }},
      {"a folder", [&] { fs::create_directory(db); }},
      {"a pipe", [&] { ::mkfifo(db.c_str(), 0644); }},
  };
  for (const auto& [what, make] : notPlain) {
    SCOPED_TRACE(what);
    fs::remove(db);
    make();
    const std::map<std::string, std::string> before = Contents(folder_);
    r = Run({"init", folder_, "--force"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(db + " is not a plain file"), std::string::npos) << r.err;
    EXPECT_TRUE(Contents(folder_) == before);
    EXPECT_EQ(fs::status(outside).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  }
}

// Every setting is checked before anything is written, and every database
// but a new embedded one is connected to: a refused init leaves no folder
// (and nothing beside it), and the same init with a good setting then works.
TEST_F(VxsetupTest, ARefusedInitLeavesNothingBehind) {
  const std::string missingDb = "DRIVER={SQLite3};Database=" + tmp_.file("none.db") + ";NoCreat=1;";
  const std::vector<std::vector<std::string>> refused = {
      {"init", tmp_.file("semi;x")},  // the path goes into the connection string
      {"init", tmp_.file("a{1}")},
      {"init", tmp_.file("smile\xF0\x9F\x98\x80")},  // outside code page 936
      {"init", folder_, "--db", "oracle"},
      {"init", folder_, "--kind", "abc"},
      {"init", folder_, "--kind", "99"},
      {"init", folder_, "--kind", "-1"},
      {"init", folder_, "--db", "postgresql", "--kind", "0"},  // the engines' kinds are 4, 7 and 0
      {"init", folder_, "--db", "postgresql", "--port", "99999999"},
      {"init", folder_, "--db", "postgresql", "--port", "0"},
      {"init", folder_, "--db", "mariadb", "--port", "5432;x"},
      {"init", folder_, "--db", "mariadb", "--server", "db;DATABASE=other"},
      {"init", folder_, "--db", "postgresql", "--user", "{his}"},
      {"init", folder_, "--password", "p;w", "--kind", "7"},
      {"init", folder_, "--database", "his;x", "--kind", "0"},
      // The embedded database is data/his.db: a server's setting would be
      // stored and never used.
      {"init", folder_, "--database", tmp_.file("his.db")},
      {"init", folder_, "--server", "127.0.0.1"},
      {"init", folder_, "--kind", "4", "--user", "his"},
      // The connection is tried for every kind: nothing listens on port 1,
      // no driver of kinds 1, 2, 3, 5 and 6 is installed, a database string
      // names a file that is not there.
      {"init", folder_, "--db", "postgresql", "--port", "1"},
      {"init", folder_, "--kind", "7", "--server", "127.0.0.1", "--port", "1"},
      {"init", folder_, "--kind", "0", "--server", "127.0.0.1", "--port", "1"},
      {"init", folder_, "--kind", "1", "--server", "127.0.0.1"},
      {"init", folder_, "--kind", "5", "--database", "his.mdb"},
      {"init", folder_, "--kind", "4", "--database", missingDb},
  };
  for (const auto& args : refused) {
    std::string trace;
    for (size_t i = 1; i < args.size(); ++i) trace += args[i] + " ";
    SCOPED_TRACE(trace);
    RunResult r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("vxsetup init: "), std::string::npos) << r.err;
    EXPECT_EQ(tmp_.entries(), 0u);
  }
  RunResult r = Run({"init", folder_});
  EXPECT_EQ(r.code, 0) << r.err;
  // A stored connection string keeps its ";" (here the first folder's
  // database, which holds every table already).
  const std::string other = tmp_.file("kind4");
  r = Run({"init", other, "--kind", "4", "--database",
           "DRIVER={SQLite3};Database=" + folder_ + "/data/his.db;NoCreat=1;"});
  EXPECT_EQ(r.code, 0) << r.err;
  vx::SetProgramFolder(other);
  vx::ConnectionSettings conn;
  vx::ReadConnectionFile(&conn);
  EXPECT_EQ(conn.kind, "4");
  EXPECT_FALSE(fs::exists(other + "/data/his.db"));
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

// A data-file secret that seals nothing is refused with what is wrong with
// it, before anything is written; a key's "key:" is one in any case.
TEST_F(VxsetupTest, ASecretThatSealsNothingIsRefused) {
  ASSERT_EQ(Run({"init", folder_}).code, 0);
  AddAccount("zhangsan", "收费员");
  ASSERT_EQ(Run({"set-user", folder_, "zhangsan"}).code, 0);
  const std::string sysset = folder_ + "/sysset.ini";
  const std::string key = vx::ReadSetting(sysset, "security", "datafile_password");
  struct Case {
    std::string secret, says;
  };
  const Case cases[] = {{"", "is empty"},
                        {key.substr(0, 20), "starts with \"key:\" but is no key"},
                        {"KEY:" + key.substr(4, 63) + "x", "character 64 after \"key:\" is not a hexadecimal digit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secret);
    ASSERT_TRUE(vx::IniWrite(sysset, "security", "datafile_password", c.secret));
    const std::map<std::string, std::string> before = Contents(folder_);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"init", folder_, "--force"},
                                                 {"reseal", folder_, "--new-key"},
                                                 {"set-user", folder_, "lisi"}}) {
      RunResult r = Run(args);
      EXPECT_EQ(r.code, 1) << args[0];
      EXPECT_NE(r.err.find("datafile_password in section [security] of " + sysset + " "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_TRUE(Contents(folder_) == before) << args[0];
    }
  }
  // The key in capitals is the same key: the files open under it, and a
  // set-up keeps sealing under it.
  std::string capitals = key;
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(vx::IniWrite(sysset, "security", "datafile_password", capitals));
  RunResult r = Run({"init", folder_, "--force"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<vx::DataValue> values;
  for (const char* name : {"lib/Connect.dat", "lib/userinfo.dat"})
    EXPECT_EQ(vx::ReadAnyProtectedValues(folder_ + "/" + name, key, values), vx::DataFileStatus::Ok) << name;
}

// Each command says what is wrong with the folder it is given, in words of
// its own: a folder without lib/, one whose lib/ names no database, one that
// cannot be written. add-user says so before it asks for a password.
TEST_F(VxsetupTest, CommandsSayWhatIsWrongWithTheFolder) {
  const std::string plain = tmp_.file("plain");
  fs::create_directories(plain + "/lib");
  for (const std::string& dir : {tmp_.file("nowhere"), tmp_.path(), plain}) {
    SCOPED_TRACE(dir);
    const bool hasLib = dir == plain;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"schema", dir},
                                                 {"sql", dir, "select 1"},
                                                 {"add-user", dir, "lisi", "护士"}}) {
      RunResult r = Run(args);
      EXPECT_EQ(r.code, 1) << args[0];
      EXPECT_NE(r.err.find(hasLib ? dir + "/lib/Connect.dat is missing" : dir + " is not a program folder"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.err.find("password"), std::string::npos) << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(tmp_.file("nowhere")));

  // The embedded database holds the patients and the password hashes.
  ASSERT_EQ(Run({"init", folder_}).code, 0);
  struct stat st {};
  ASSERT_EQ(::stat((folder_ + "/data/his.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::chmod((folder_ + "/data/his.db").c_str(), 0644), 0);
  ASSERT_EQ(Run({"init", folder_, "--force"}).code, 0);
  ASSERT_EQ(::stat((folder_ + "/data/his.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder on a disk that cannot be written.
  const std::string at = tmp_.file("disk");
  fs::create_directory(at);
  SmallDisk disk(at, 32u << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no file system of the test's own can be mounted here";
  const std::string tool = ToolBesideSmallProgram("small", "program");
  ASSERT_EQ(Run({"init", at + "/his"}, tool).code, 0);
  ASSERT_TRUE(disk.ReadOnly());
  RunResult r = Run({"init", at + "/his", "--force"}, tool);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot make a staging folder in " + at + "/his: Read-only file system"), std::string::npos)
      << r.err;
}

TEST_F(VxsetupTest, SetUserAndShowFailures) {
  ASSERT_EQ(Run({"init", folder_}).code, 0);
  AddAccount("zhangsan", "收费员");
  ASSERT_EQ(Run({"set-user", folder_, "zhangsan", "收费员"}).code, 0);
  vx::SetProgramFolder(folder_);
  vx::UserInfoValues user;
  EXPECT_EQ(vx::ReadUserInfoFile(&user), "zhangsan");
  EXPECT_EQ(user.roleName, "收费员");
  EXPECT_FALSE(user.platformLabel.empty());

  for (const char* bad : {"../x", "a/b", ".", "", "a\tb", "smile\xF0\x9F\x98\x80"})
    EXPECT_EQ(Run({"set-user", folder_, bad}).code, 1) << bad;
  // Roles as add-user takes them.
  for (const std::string& role : {std::string("a\001"), std::string(256, 'r'), std::string("\xC0\xAF")}) {
    RunResult r = Run({"set-user", folder_, "lisi", role});
    EXPECT_EQ(r.code, 1) << role.size();
    EXPECT_NE(r.err.find("a role must be"), std::string::npos) << r.err;
  }
  // Only an account of the database signs in.
  RunResult unknown = Run({"set-user", folder_, "nosuchuser", "收费员"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("no account nosuchuser"), std::string::npos) << unknown.err;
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
