#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/ini_file.h"
#include "shared/settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/cut_short.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/vxsetup/folder_reseal.h"

namespace fs = std::filesystem;
using vx::DataFileStatus;
using vx::DataValue;

namespace {

using vx::testing::CutShort;
using vx::testing::FileSizeLimit;
using vx::testing::ReadFile;
using vx::testing::RunResult;
using vx::testing::WriteFile;

const std::string kDefaultPassword = "kpw4471@trvz80935512bluehaven";
const std::vector<DataValue::Kind> kUserKinds(5, DataValue::Text);
const std::vector<vx::RecordField> kPictureFields = {{"工作台身份证", DataValue::Text, 200},
                                                     {"通常图片", DataValue::Bytes, 0}};

// The key profile a protected file names in its header: 1 for the
// memory-hard derivation of a password (and every file of the earlier
// format), 2 for the fast one of a folder key.
int ProfileOf(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return static_cast<unsigned char>(bytes[bytes.compare(0, 4, "VXRT") == 0 ? 6 : 5]);
}

// A program folder's lib/ with protected files, a table without password and
// a file of another kind.
class Reseal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    fs::create_directories(lib(""));
    ASSERT_EQ(vx::CreateRecordTable(lib("errorlog.dat"), {{"信息", DataValue::Text, 0}}, std::nullopt),
              DataFileStatus::Ok);
    WriteFile(lib("readme.txt"), "VXPV");
  }

  std::string dir() const { return tmp_.path(); }
  std::string lib(const std::string& name) const { return tmp_.file("lib/" + name); }

  // The files sealed before folders had keys (under the default password).
  void CopyEarlierFormat() {
    const std::string fixtures = std::string(std::getenv("VX_SOURCE_DIR")) + "/tests/platform/fixtures/earlier_format/";
    for (const char* name : {"userinfo.dat", "vxerpbutim.dat"}) WriteFile(lib(name), ReadFile(fixtures + name));
  }

  // Files sealed under `secret`: a value file (readable by its owner only)
  // and a table with two records.
  void SealFiles(const std::string& secret) {
    ASSERT_EQ(vx::WriteProtectedValues(lib("userinfo.dat"), secret,
                                       {{DataValue::Text, "住院平台"},
                                        {DataValue::Text, ""},
                                        {DataValue::Text, "张三"},
                                        {DataValue::Text, "收费员"},
                                        {DataValue::Text, ""}},
                                       false),
              DataFileStatus::Ok);
    ASSERT_EQ(chmod(lib("userinfo.dat").c_str(), 0600), 0);
    ASSERT_EQ(vx::CreateRecordTable(lib("vxerpbutim.dat"), kPictureFields, secret), DataFileStatus::Ok);
    for (const char* key : {"一", "二"})
      ASSERT_EQ(vx::AppendRecord(lib("vxerpbutim.dat"), secret, {{DataValue::Text, key}, {DataValue::Bytes, "图"}}),
                DataFileStatus::Ok);
  }

  // True when both protected files open under `secret` with their content.
  bool OpenUnder(const std::string& secret) {
    std::vector<DataValue> values;
    vx::RecordTableContent table;
    return vx::ReadProtectedValues(lib("userinfo.dat"), secret, kUserKinds, values) == DataFileStatus::Ok &&
           values[2].data == "张三" &&
           vx::ReadRecordTable(lib("vxerpbutim.dat"), secret, table) == DataFileStatus::Ok &&
           table.records.size() == 2 && table.records[1][0].data == "二";
  }

  // Every file of the folder with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir()))
      if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
    return files;
  }

  RunResult Vxsetup(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(std::getenv("VX_BIN_DIR")) + "/vxsetup");
    return vx::testing::RunProgram(std::move(args));
  }

  vx::testing::TempDir tmp_{"vx_reseal"};
};

TEST_F(Reseal, FilesOfTheEarlierFormatAreSealedAnewUnderTheFoldersSecret) {
  CopyEarlierFormat();
  const std::string log = ReadFile(lib("errorlog.dat"));
  RunResult r = Vxsetup({"reseal", dir()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "sealed anew: lib/userinfo.dat\nsealed anew: lib/vxerpbutim.dat\n");
  EXPECT_EQ(ProfileOf(lib("userinfo.dat")), 2);
  EXPECT_EQ(ProfileOf(lib("vxerpbutim.dat")), 2);
  EXPECT_TRUE(OpenUnder(kDefaultPassword));
  EXPECT_EQ(ReadFile(lib("errorlog.dat")), log);
  EXPECT_FALSE(fs::exists(tmp_.file("sysset.ini")));  // the secret stays the default

  // Again: nothing left to do, nothing written.
  const auto before = Snapshot();
  r = Vxsetup({"reseal", dir()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "every protected file is sealed as new files are\n");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Reseal, ANewKeyTakesThePlaceOfAPasswordWithEveryFileSealedUnderIt) {
  const std::string sysset = tmp_.file("sysset.ini");
  ASSERT_TRUE(vx::IniWrite(sysset, "security", "datafile_password", "本院口令"));
  ASSERT_TRUE(vx::IniWrite(sysset, "security", "cipher_key", "本院密钥"));
  ASSERT_EQ(chmod(sysset.c_str(), 0640), 0);
  SealFiles("本院口令");

  RunResult r = Vxsetup({"reseal", dir(), "--new-key"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string key = vx::ReadSetting(sysset, "security", "datafile_password");
  ASSERT_EQ(key.substr(0, 4), "key:");
  EXPECT_EQ(vx::ReadSetting(sysset, "security", "cipher_key"), "本院密钥");
  EXPECT_TRUE(OpenUnder(key));
  EXPECT_FALSE(OpenUnder("本院口令"));
  EXPECT_EQ(ProfileOf(lib("userinfo.dat")), 2);
  struct stat st {};
  ASSERT_EQ(stat(lib("userinfo.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(sysset.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(lib("")), fs::directory_iterator()), 4);  // nothing left beside

  // A folder without settings gets a settings file of its owner's alone.
  vx::testing::TempDir other("vx_reseal");
  fs::create_directories(other.file("lib"));
  ASSERT_EQ(vx::WriteProtectedValues(other.file("lib/Connect.dat"), kDefaultPassword, {{DataValue::Text, "x"}}, false),
            DataFileStatus::Ok);
  ASSERT_EQ(Vxsetup({"reseal", other.path(), "--new-key"}).code, 0);
  ASSERT_EQ(stat(other.file("sysset.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<DataValue> values;
  EXPECT_EQ(vx::ReadAnyProtectedValues(other.file("lib/Connect.dat"),
                                       vx::ReadSetting(other.file("sysset.ini"), "security", "datafile_password"), values),
            DataFileStatus::Ok);
}

// A re-seal under a new key cut short at each of its steps: the next
// re-seal undoes it (the files open under the old secret again) or, once the
// setting names the new key, finishes it; either way nothing is left beside
// the files, and every file opens under the secret the setting names.
TEST_F(Reseal, AReSealCutShortIsEndedByTheNext) {
  const std::string sysset = tmp_.file("sysset.ini");
  struct Case {
    const char* what;
    const char* renameTo;
    int nth;
    bool finished;  // else undone
    const char* note;
  };
  const Case cases[] = {
      // What would have become sysset.ini, holding the new key, is left.
      {"the new key not yet beside the old", "sysset.ini", 1, false, "sysset.ini.writing-"},
      {"half the files in place", "vxerpbutim.dat", 1, false, "is undone"},
      {"every file in place, the setting not yet", "sysset.ini", 2, false, "is undone"},
      {"the setting written, its remains not yet gone", "sysset.ini", 3, true, "is finished"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& f : {sysset, lib("userinfo.dat"), lib("vxerpbutim.dat")}) fs::remove(f);
    ASSERT_TRUE(vx::IniWrite(sysset, "security", "datafile_password", "本院口令"));
    SealFiles("本院口令");
    ASSERT_EQ(CutShort({"reseal", dir(), "--new-key"}, c.renameTo, c.nth), 137) << "not cut short there";
    // Cut short after the setting was written, an old file may still be
    // kept beside its new one.
    if (c.finished) WriteFile(lib("userinfo.dat.reseal-old"), "VXPV");

    RunResult r = Vxsetup({"reseal", dir()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    const std::string key = vx::ReadSetting(sysset, "security", "datafile_password");
    EXPECT_EQ(key.substr(0, 4) == "key:", c.finished) << key;
    EXPECT_TRUE(OpenUnder(key));
    for (const auto& e : fs::directory_iterator(lib("")))
      EXPECT_EQ(e.path().string().find(".reseal-"), std::string::npos) << e.path();
    for (const auto& e : fs::directory_iterator(dir()))
      EXPECT_EQ(e.path().string().find(".writing-"), std::string::npos) << e.path();
    // Nothing more to end.
    r = Vxsetup({"reseal", dir()});
    EXPECT_EQ(r.err.find("did not end"), std::string::npos) << r.err;
  }
  // A file an earlier release was writing as a staged one (named so) goes
  // too, rather than stopping every re-seal as a damaged file.
  WriteFile(lib("vxerpbutim.dat.reseal-new.Ab12Cd"), ReadFile(lib("userinfo.dat")).substr(0, 40));
  RunResult r = Vxsetup({"reseal", dir(), "--new-key"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fs::exists(lib("vxerpbutim.dat.reseal-new.Ab12Cd")));
}

TEST_F(Reseal, AFailureLeavesTheFolderAsItWas) {
  CopyEarlierFormat();
  ASSERT_EQ(vx::WriteProtectedValues(lib("vximages.dat"), kDefaultPassword,
                                     {{DataValue::Bytes, std::string(20000, 'p')}}, false),
            DataFileStatus::Ok);
  struct Case {
    const char* what;
    bool newKey;
    std::function<void()> make, undo;  // the fault, and its removal
    std::string message;
  };
  const std::string damaged = lib("Connect.dat");
  const std::string sysset = tmp_.file("sysset.ini");
  std::unique_ptr<FileSizeLimit> limit;
  const Case cases[] = {
      {"a protected file that does not open", false,
       [&] {
         ASSERT_EQ(vx::WriteProtectedValues(damaged, "另一个口令", {{DataValue::Text, "x"}}, false),
                   DataFileStatus::Ok);
       },
       [&] { fs::remove(damaged); }, damaged + " cannot be read"},
      {"a file too large to write again", true, [&] { limit = std::make_unique<FileSizeLimit>(10000); },
       [&] { limit.reset(); }, "cannot write"},
      {"a settings file that cannot be written", true, [&] { fs::create_symlink("gone/sysset.ini", sysset); },
       [&] { fs::remove(sysset); }, "cannot write the new key"},
      {"the remains of a re-seal that did not end", true, [&] { WriteFile(lib("userinfo.dat.reseal-old"), "x"); },
       [&] { fs::remove(lib("userinfo.dat.reseal-old")); }, "userinfo.dat.reseal-old is left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const auto before = Snapshot();
    std::vector<std::string> sealed;
    std::string error;
    EXPECT_FALSE(vx::setup::ResealFolder({dir(), c.newKey}, sealed, error));
    EXPECT_EQ(Snapshot(), before);
    c.undo();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(sealed.empty());
    EXPECT_TRUE(OpenUnder(kDefaultPassword));
    EXPECT_EQ(ProfileOf(lib("userinfo.dat")), 1);
  }
}

}  // namespace
