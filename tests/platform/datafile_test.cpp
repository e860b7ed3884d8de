/*
 * Exercises two on-disk stores: protected value files, which seal a fixed list of typed values
 * under a secret, and record tables, which hold a field header and appended records with or
 * without a password. Most tests write through the library, then read the raw bytes back or damage
 * them, and check the status and what each call delivers. Further checks cover atomic rewrites
 * that keep permissions and symbolic links, skipping writes that would change nothing, rereading
 * files that changed behind the process, folder keys versus passwords, and fixture files of the
 * current and earlier formats. Each test works in its own TempDir, so entry counts there are
 * exact.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/datafile/file_key.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using vx::DataFileStatus;
using vx::DataValue;

namespace {

using vx::testing::FileSizeLimit;
using vx::testing::ReadFile;
using vx::testing::TempDir;
using vx::testing::WriteFile;

// Default secret shared by most tests; the folder-secret test expects files sealed under it to
// name key profile 2, the same profile as a random folder key.
const std::string kPassword = "kpw4471@trvz80935512bluehaven";

// Covers multi-byte text, bytes with an embedded NUL (hence the explicit length 7, since a plain
// literal would stop at the NUL), and an empty value of each kind, so that empty values must
// survive a round trip too.
std::vector<DataValue> SampleValues() {
  return {{DataValue::Text, "维斯拓医院信息系统"},
          {DataValue::Bytes, std::string("\x89PNG\0\x01\xFF", 7)},
          {DataValue::Text, ""},
          {DataValue::Bytes, ""}};
}
// The kinds of SampleValues in order; a read is told the kinds it must find and fails on any other
// list.
const std::vector<DataValue::Kind> kSampleKinds = {DataValue::Text, DataValue::Bytes, DataValue::Text,
                                                   DataValue::Bytes};

// Element-wise comparison of kind and data; lists of different lengths are unequal before any
// element is looked at.
bool SameValues(const std::vector<DataValue>& a, const std::vector<DataValue>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].data != b[i].data) return false;
  return true;
}

TEST(ProtectedValueFile, RoundTripsAndHidesItsValues) {
  TempDir dir;
  const std::string path = dir.file("systeminfo.dat");
  // Passing false lets the call create a file that does not exist yet; with the default, a missing
  // file is OpenFailed and nothing is created, as the failed-write test checks.
  ASSERT_EQ(vx::WriteProtectedValues(path, kPassword, SampleValues(), false), DataFileStatus::Ok);
  std::vector<DataValue> read;
  ASSERT_EQ(vx::ReadProtectedValues(path, kPassword, kSampleKinds, read), DataFileStatus::Ok);
  EXPECT_TRUE(SameValues(read, SampleValues()));
  // The plain text must not appear anywhere in the raw file bytes.
  EXPECT_EQ(ReadFile(path).find("维斯拓"), std::string::npos);

  // A rewrite keeps the file's permissions and leaves no temporary file.
  chmod(path.c_str(), 0640);
  std::vector<DataValue> changed = SampleValues();
  changed[0].data = "新名称";
  ASSERT_EQ(vx::WriteProtectedValues(path, kPassword, changed), DataFileStatus::Ok);
  ASSERT_EQ(vx::ReadProtectedValues(path, kPassword, kSampleKinds, read), DataFileStatus::Ok);
  EXPECT_EQ(read[0].data, "新名称");
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // One entry means only the data file is left: the temporary file used for the rewrite was
  // renamed over it or removed.
  EXPECT_EQ(dir.entries(), 1u);

  // Two files of the same values differ (fresh salt and nonce).
  ASSERT_EQ(vx::WriteProtectedValues(dir.file("b.dat"), kPassword, changed, false), DataFileStatus::Ok);
  // Same password and same values still give different bytes, because each write seals with its
  // own salt and nonce.
  EXPECT_NE(ReadFile(path), ReadFile(dir.file("b.dat")));
}

TEST(ProtectedValueFile, EveryDamageOrMismatchIsAReadFailure) {
  TempDir dir;
  const std::string good = dir.file("good.dat");
  ASSERT_EQ(vx::WriteProtectedValues(good, kPassword, SampleValues(), false), DataFileStatus::Ok);
  const std::string bytes = ReadFile(good);
  const std::string path = dir.file("case.dat");

  // One read scenario: the bytes put at `path` (or no file), the secret and kinds to read with,
  // and the status that read must return.
  struct Case {
    const char* name;
    std::function<std::string()> content;  // nullptr: no file at all
    std::string password;
    std::vector<DataValue::Kind> kinds;
    DataFileStatus expected;
  };
  std::vector<Case> cases = {
      {"missing file", nullptr, kPassword, kSampleKinds, DataFileStatus::OpenFailed},
      {"wrong password", [&] { return bytes; }, "other", kSampleKinds, DataFileStatus::ReadFailed},
      {"empty password", [&] { return bytes; }, "", kSampleKinds, DataFileStatus::ReadFailed},
      {"one value fewer expected", [&] { return bytes; }, kPassword,
       {DataValue::Text, DataValue::Bytes, DataValue::Text}, DataFileStatus::ReadFailed},
      {"one value more expected", [&] { return bytes; }, kPassword,
       {DataValue::Text, DataValue::Bytes, DataValue::Text, DataValue::Bytes, DataValue::Text},
       DataFileStatus::ReadFailed},
      {"kinds swapped", [&] { return bytes; }, kPassword,
       {DataValue::Bytes, DataValue::Bytes, DataValue::Text, DataValue::Bytes}, DataFileStatus::ReadFailed},
      {"empty file", [] { return std::string(); }, kPassword, kSampleKinds, DataFileStatus::ReadFailed},
      {"not this format", [] { return std::string("[section]\nkey=value\n"); }, kPassword, kSampleKinds,
       DataFileStatus::ReadFailed},
      {"extra byte", [&] { return bytes + "x"; }, kPassword, kSampleKinds, DataFileStatus::ReadFailed},
  };
  // Truncations at several offsets, among them exactly the 22-byte lead-plus-salt header of a
  // value file and everything but the last byte.
  for (size_t cut : {size_t{1}, size_t{5}, size_t{22}, size_t{46}, bytes.size() - 1})
    cases.push_back({"truncated", [&bytes, cut] { return bytes.substr(0, cut); }, kPassword, kSampleKinds,
                     DataFileStatus::ReadFailed});
  // One case per byte of the file, each with the lowest bit of that byte flipped, so header, salt,
  // sealed data and trailing check are all covered.
  for (size_t i = 0; i < bytes.size(); ++i)
    cases.push_back({"one flipped byte", [&bytes, i] {
                       std::string b = bytes;
                       b[i] = static_cast<char>(b[i] ^ 0x01);
                       return b;
                     },
                     kPassword, kSampleKinds, DataFileStatus::ReadFailed});

  // Each case starts from a removed file, so a missing-file case never sees the bytes a previous
  // case wrote.
  for (const Case& c : cases) {
    fs::remove(path);
    if (c.content) WriteFile(path, c.content());
    // The sentinel value lets the test see that a failed read leaves the output vector exactly as
    // it was.
    std::vector<DataValue> out = {{DataValue::Text, "untouched"}};
    EXPECT_EQ(vx::ReadProtectedValues(path, c.password, c.kinds, out), c.expected) << c.name;
    ASSERT_EQ(out.size(), 1u) << c.name;  // a failed read delivers nothing
  }
  // Not a file: a folder, or a pipe that would block a reader waiting for a writer.
  std::vector<DataValue> out;
  // A directory path must fail at open, not as a read of bad content.
  EXPECT_EQ(vx::ReadProtectedValues(dir.path(), kPassword, kSampleKinds, out), DataFileStatus::OpenFailed);
  // The same refusal is checked for the record-table read and append, which are given no password
  // (nullopt) here.
  ASSERT_EQ(mkfifo(dir.file("pipe.dat").c_str(), 0600), 0);
  EXPECT_EQ(vx::ReadProtectedValues(dir.file("pipe.dat"), kPassword, kSampleKinds, out), DataFileStatus::OpenFailed);
  vx::RecordTableContent table;
  EXPECT_EQ(vx::ReadRecordTable(dir.file("pipe.dat"), std::nullopt, table), DataFileStatus::OpenFailed);
  EXPECT_EQ(vx::AppendRecord(dir.file("pipe.dat"), std::nullopt, {}), DataFileStatus::OpenFailed);
}

TEST(ProtectedValueFile, FailedWritesKeepTheOldFileAndCreateNothing) {
  TempDir dir;
  const std::string missing = dir.file("Connect.dat");
  // With the default last argument the file must already exist; the call fails before creating
  // anything.
  EXPECT_EQ(vx::WriteProtectedValues(missing, kPassword, SampleValues()), DataFileStatus::OpenFailed);
  EXPECT_FALSE(fs::exists(missing));

  const std::string path = dir.file("userinfo.dat");
  ASSERT_EQ(vx::WriteProtectedValues(path, kPassword, SampleValues(), false), DataFileStatus::Ok);
  const std::string before = ReadFile(path);
  std::vector<DataValue> big = SampleValues();
  // A 100000-byte value makes the sealed output far larger than the 4096-byte limit set below.
  big[1].data.assign(100000, 'x');
  {
    // The size limit lasts only for this block, by the scope of the FileSizeLimit object, so later
    // writes are not limited.
    FileSizeLimit limit(4096);
    EXPECT_EQ(vx::WriteProtectedValues(path, kPassword, big), DataFileStatus::WriteFailed);
  }
  // The old bytes survive the failed write, and the single entry shows the partly written
  // temporary file was removed.
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(dir.entries(), 1u);

  // No room for the temporary file's name beside it.
  const std::string longName = dir.file(std::string(250, 'n'));
  ASSERT_EQ(vx::WriteProtectedValues(longName, kPassword, SampleValues(), false),
            DataFileStatus::PrepareFailed);
}

// Files kept elsewhere behind a link (lib/Connect.dat on a shared folder):
// every rewrite goes through the link to its target and keeps the link.
TEST(DataFiles, RewritesThroughASymbolicLinkKeepTheLink) {
  // The link is relative, so it resolves against the folder holding the link.
  TempDir dir;
  fs::create_directory(dir.file("shared"));
  const std::string target = dir.file("shared/Connect.dat"), link = dir.file("Connect.dat");
  ASSERT_EQ(vx::WriteProtectedValues(target, kPassword, SampleValues(), false), DataFileStatus::Ok);
  fs::create_symlink("shared/Connect.dat", link);
  std::vector<DataValue> changed = SampleValues();
  changed[0].data = "新的值";
  // Written through the link with the default argument, which works here because the link resolves
  // to an existing file.
  ASSERT_EQ(vx::WriteProtectedValues(link, kPassword, changed), DataFileStatus::Ok);
  EXPECT_TRUE(fs::is_symlink(link));
  std::vector<DataValue> read;
  ASSERT_EQ(vx::ReadProtectedValues(target, kPassword, kSampleKinds, read), DataFileStatus::Ok);
  EXPECT_EQ(read[0].data, "新的值");
  // The two entries are the shared folder and the link itself.
  EXPECT_EQ(dir.entries(), 2u);  // nothing left beside the link

  // A link to nothing is not turned into a file.
  const std::string dangling = dir.file("userinfo.dat");
  fs::create_symlink("shared/none.dat", dangling);
  // Even with creation allowed, a link whose target does not exist is refused, the link stays a
  // link and no target file appears.
  EXPECT_EQ(vx::WriteProtectedValues(dangling, kPassword, SampleValues(), false), DataFileStatus::OpenFailed);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_FALSE(fs::exists(dir.file("shared/none.dat")));
}

// ---- what the process keeps of the files

// Sets the file's modification time to `when` (by default a minute ago, as
// if it had been written then).
void SetModified(const std::string& path, timespec when) {
  // UTIME_OMIT leaves the access time as it is; flags of 0 make utimensat follow a symbolic link
  // rather than change the link itself.
  const timespec times[2] = {{0, UTIME_OMIT}, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
// Whole seconds, 60 back from now, so any later write in this test gets a visibly newer time.
timespec MinuteAgo() { return {::time(nullptr) - 60, 0}; }
// The stat result is not checked; a failed stat returns the zeroed struct.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}
// Two text values; the tests give both the same byte length so that files holding either pair come
// out the same size.
std::vector<DataValue> Texts(const std::string& a, const std::string& b) {
  return {{DataValue::Text, a}, {DataValue::Text, b}};
}
const std::vector<DataValue::Kind> kTwoTexts = {DataValue::Text, DataValue::Text};

TEST(ProtectedValueFile, AFileThatWouldNotChangeIsNotWritten) {
  TempDir dir;
  const std::string path = dir.file("Connect.dat");
  ASSERT_EQ(vx::WriteProtectedValues(path, kPassword, Texts("甲", "乙"), false), DataFileStatus::Ok);
  // Backdating means a rewrite, even in the same second, would show as a changed modification
  // time.
  SetModified(path, MinuteAgo());
  const struct stat before = StatOf(path);
  // The first 22 bytes are the 6-byte lead and the 16-byte salt, as SaltOf reads them.
  const std::string header = ReadFile(path).substr(0, 22);

  // Same values under the same password: the call reports Ok but neither replaces the file (same
  // inode) nor touches it (same time).
  ASSERT_EQ(vx::WriteProtectedValues(path, kPassword, Texts("甲", "乙")), DataFileStatus::Ok);
  EXPECT_EQ(StatOf(path).st_ino, before.st_ino);
  EXPECT_EQ(StatOf(path).st_mtim.tv_sec, before.st_mtim.tv_sec);

  // Other values are written: a new file renamed over it.
  ASSERT_EQ(vx::WriteProtectedValues(path, kPassword, Texts("甲", "丙")), DataFileStatus::Ok);
  EXPECT_NE(StatOf(path).st_ino, before.st_ino);
  std::vector<DataValue> read;
  ASSERT_EQ(vx::ReadProtectedValues(path, kPassword, kTwoTexts, read), DataFileStatus::Ok);
  EXPECT_EQ(read[1].data, "丙");
  // A file another password opens is written anew.
  ASSERT_EQ(vx::WriteProtectedValues(path, "other", Texts("甲", "丙")), DataFileStatus::Ok);
  EXPECT_NE(ReadFile(path).substr(0, 22), header);
  EXPECT_EQ(vx::ReadProtectedValues(path, kPassword, kTwoTexts, read), DataFileStatus::ReadFailed);
}

TEST(ProtectedValueFile, AChangedFileIsReadAgainWhateverKeepsItsLook) {
  struct Case {
    const char* name;
    bool backdated;  // its modification time set a minute back, as if written then
    // Changes `path` to the values of `other` (same size, another salt).
    std::function<void(const std::string& path, const std::string& other)> change;
  };
  // Each way of changing the file keeps something a cheap check might compare: the same size and
  // time after a rename, the same inode, size and time after an in-place rewrite, or the same
  // second without backdating.
  const std::vector<Case> cases = {
      {"replaced by a file of the same size and time", true,
       [](const std::string& path, const std::string& other) {
         const timespec old = StatOf(path).st_mtim;
         ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
         SetModified(path, old);
       }},
      {"rewritten in place to the same size and time", true,
       [](const std::string& path, const std::string& other) {
         const timespec old = StatOf(path).st_mtim;
         WriteFile(path, ReadFile(other));
         SetModified(path, old);
       }},
      {"rewritten in place a moment after it was written", false,
       [](const std::string& path, const std::string& other) { WriteFile(path, ReadFile(other)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("userinfo.dat"), other = dir.file("other.dat");
    ASSERT_EQ(vx::WriteProtectedValues(path, kPassword, Texts("甲", "admin"), false), DataFileStatus::Ok);
    ASSERT_EQ(vx::WriteProtectedValues(other, kPassword, Texts("乙", "clerk"), false), DataFileStatus::Ok);
    // Equal sizes follow from equal byte lengths: each pair of CJK characters is 3 bytes, and
    // "admin" and "clerk" are both 5.
    ASSERT_EQ(ReadFile(path).size(), ReadFile(other).size());
    if (c.backdated) SetModified(path, MinuteAgo());
    std::vector<DataValue> read;
    // A good read first, so anything the process keeps from it is in place before the failure
    // checks and the change.
    ASSERT_EQ(vx::ReadProtectedValues(path, kPassword, kTwoTexts, read), DataFileStatus::Ok);
    // A wrong password or a shorter kinds list must still fail after a successful read of the same
    // file.
    EXPECT_EQ(vx::ReadProtectedValues(path, "wrong", kTwoTexts, read), DataFileStatus::ReadFailed);
    EXPECT_EQ(vx::ReadProtectedValues(path, kPassword, {DataValue::Text}, read), DataFileStatus::ReadFailed);
    c.change(path, other);
    ASSERT_EQ(vx::ReadProtectedValues(path, kPassword, kTwoTexts, read), DataFileStatus::Ok);
    // The second value of the replacing file must come back, proving the change was noticed.
    EXPECT_EQ(read[1].data, "clerk");
    fs::remove(path);
    // Once the file is gone a read reports OpenFailed and gives no remembered values.
    EXPECT_EQ(vx::ReadProtectedValues(path, kPassword, kTwoTexts, read), DataFileStatus::OpenFailed);
  }
}

// What the process keeps of the files is the main thread's: a read from
// another thread is a fault of the caller.
TEST(ProtectedValueFileDeathTest, IsReadOnTheMainThreadOnly) {
  // The threadsafe style re-executes the test binary for the death statement, which this statement
  // needs because it starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::string path = dir.file("userinfo.dat");
  ASSERT_EQ(vx::WriteProtectedValues(path, kPassword, Texts("甲", "乙"), false), DataFileStatus::Ok);
  // A read from any thread but the main one must end the process with a message containing "thread
  // rule broken".
  EXPECT_DEATH(std::thread([&] {
                 std::vector<DataValue> read;
                 vx::ReadProtectedValues(path, kPassword, kTwoTexts, read);
               }).join(),
               "thread rule broken");
}

// ---- the folder's secret and the files' keys

// The salt of a protected file from its header (value file or table).
std::string SaltOf(const std::string& path) {
  const std::string bytes = ReadFile(path);
  // Tables start with "VXRT" and a 7-byte lead, value files with a 6-byte lead; the 16-byte salt
  // follows the lead in both.
  return bytes.compare(0, 4, "VXRT") == 0 ? bytes.substr(7, 16) : bytes.substr(6, 16);
}
// The key profile a protected file names in its header.
int ProfileOf(const std::string& path) {
  const std::string bytes = ReadFile(path);
  // The key profile is the last byte of the lead: offset 6 in a table, 5 in a value file.
  return static_cast<unsigned char>(bytes[bytes.compare(0, 4, "VXRT") == 0 ? 6 : 5]);
}
// Each field is a name, a kind and a width; the text field has width 200 and the bytes field width
// 0.
const std::vector<vx::RecordField> kPictureFields = {{"工作台身份证", DataValue::Text, 200},
                                                     {"通常图片", DataValue::Bytes, 0}};

TEST(FolderSecret, EachFileHasASaltOfItsOwnAndOpensUnderItsSecretOnly) {
  const std::string key = vx::datafile::NewFolderKeySetting();
  // A folder key setting is "key:" followed by 64 digits, 68 characters in all.
  ASSERT_EQ(key.size(), 4u + 64u);
  std::string otherKey = key;
  // Changing only the last digit between '0' and '1' gives another well-formed key that must not
  // open these files.
  otherKey.back() = otherKey.back() == '0' ? '1' : '0';
  const std::string chosen = "本院口令";
  struct Case {
    const char* name;
    std::string secret;
    int profile;  // 2: derived fast from a key; 1: memory-hard, from a password
  } cases[] = {
      {"a random key", key, 2}, {"the default password", kPassword, 2}, {"a password an operator chose", chosen, 1}};
  // The digits of the key without "key:" are a password, not that key.
  const std::string others[] = {key, otherKey, key.substr(4), kPassword, chosen};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Two value files with the same values, plus a table, all sealed under one secret, so salts
    // can be compared across files of either kind.
    const std::string a = dir.file("a.dat"), b = dir.file("b.dat"), t = dir.file("t.dat");
    ASSERT_EQ(vx::WriteProtectedValues(a, c.secret, Texts("甲", "乙"), false), DataFileStatus::Ok);
    ASSERT_EQ(vx::WriteProtectedValues(b, c.secret, Texts("甲", "乙"), false), DataFileStatus::Ok);
    ASSERT_EQ(vx::CreateRecordTable(t, kPictureFields, c.secret), DataFileStatus::Ok);
    ASSERT_EQ(vx::AppendRecord(t, c.secret, {{DataValue::Text, "一"}, {DataValue::Bytes, "图"}}), DataFileStatus::Ok);
    EXPECT_NE(SaltOf(a), SaltOf(b));
    EXPECT_NE(SaltOf(a), SaltOf(t));
    EXPECT_EQ(ProfileOf(a), c.profile);
    EXPECT_EQ(ProfileOf(t), c.profile);

    std::vector<DataValue> read;
    vx::RecordTableContent table;
    EXPECT_EQ(vx::ReadProtectedValues(b, c.secret, kTwoTexts, read), DataFileStatus::Ok);
    ASSERT_EQ(vx::ReadRecordTable(t, c.secret, table), DataFileStatus::Ok);
    EXPECT_EQ(table.records.size(), 1u);
    // Every other secret in the list, the own one skipped, must fail on both the value file and
    // the table.
    for (const std::string& other : others) {
      if (other == c.secret) continue;
      SCOPED_TRACE(other);
      EXPECT_EQ(vx::ReadProtectedValues(a, other, kTwoTexts, read), DataFileStatus::ReadFailed);
      EXPECT_EQ(vx::ReadRecordTable(t, other, table), DataFileStatus::ReadFailed);
    }
  }
}

TEST(FolderSecret, AMalformedKeySealsNothing) {
  // A setting that starts as a key does is a key: one mistyped is never
  // taken for a password that would seal files no key opens.
  const std::string key = vx::datafile::NewFolderKeySetting();
  std::string capitals = key;
  // Uppercases the whole setting, the "key:" prefix included.
  for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An empty setting seals nothing either.
  const std::string malformed[] = {key.substr(0, key.size() - 1), key + "0", key.substr(0, 67) + "g", "key:",
                                   capitals.substr(0, 67), ""};
  for (const std::string& secret : malformed) {
    const std::optional<std::string> fault = vx::datafile::SecretFault(secret);
    ASSERT_TRUE(fault) << secret;
    // The fault text names the problem: "is empty" for the empty setting, "character 64" for the
    // 68-character one with the bad last digit, and "digits" for every wrong length, e.g. key +
    // "0" at 69.
    EXPECT_NE(fault->find(secret.empty() ? "is empty" : secret.size() == 68 ? "character 64" : "digits"),
              std::string::npos)
        << *fault;
  }
  // A well-formed key in either case and any ordinary password raise no fault.
  for (const std::string& secret : {key, capitals, kPassword, std::string("本院口令")})
    EXPECT_FALSE(vx::datafile::SecretFault(secret)) << secret;
  TempDir dir;
  const std::string path = dir.file("Connect.dat");
  ASSERT_EQ(vx::WriteProtectedValues(path, key, Texts("甲", "乙"), false), DataFileStatus::Ok);
  const std::string before = ReadFile(path);
  // A malformed secret never opens the file and never seals anything, whether rewriting an
  // existing file, creating a value file or creating a table.
  for (const std::string& secret : malformed) {
    SCOPED_TRACE(secret);
    std::vector<DataValue> read;
    EXPECT_EQ(vx::ReadProtectedValues(path, secret, kTwoTexts, read), DataFileStatus::ReadFailed);
    EXPECT_EQ(vx::WriteProtectedValues(path, secret, Texts("丙", "丁")), DataFileStatus::WriteFailed);
    EXPECT_EQ(vx::WriteProtectedValues(dir.file("new.dat"), secret, Texts("丙", "丁"), false),
              DataFileStatus::WriteFailed);
    EXPECT_EQ(vx::CreateRecordTable(dir.file("t.dat"), kPictureFields, secret), DataFileStatus::WriteFailed);
  }
  // The file is unchanged and neither new.dat nor t.dat was created.
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(dir.entries(), 1u);
  // Written in capitals, "key:" and the digits name the same key.
  std::vector<DataValue> read;
  // The uppercased key opens the file, and writing the same values leaves the bytes identical, so
  // it names the same key.
  EXPECT_EQ(vx::ReadProtectedValues(path, capitals, kTwoTexts, read), DataFileStatus::Ok);
  EXPECT_EQ(vx::WriteProtectedValues(path, capitals, Texts("甲", "乙")), DataFileStatus::Ok);
  EXPECT_EQ(ReadFile(path), before);
}

// Files of today's format, sealed once and kept: they open with their values
// under the secrets they were sealed under, and are sealed as new files are
// (writing the same values leaves them alone). A change of the format (a
// key's derivation, the layout) that would leave installed folders
// unreadable fails here.
TEST(FolderSecret, FilesOfTodaysFormatOpen) {
  // Fixtures are found under the source tree named by this variable; the test fails outright if it
  // is unset.
  const char* source = std::getenv("VX_SOURCE_DIR");
  ASSERT_TRUE(source);
  const std::string fixtures = std::string(source) + "/tests/platform/fixtures/current_format/";
  // The fixed folder key the current-format fixtures were sealed under.
  const std::string key = "key:000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
  TempDir dir;
  // The login file holds five text values.
  const std::vector<DataValue::Kind> userKinds(5, DataValue::Text);
  // The login's file under a folder key, and under the default password
  // (folders without a setting).
  for (const auto& [name, secret] : {std::pair{"userinfo.dat", key}, std::pair{"userinfo_default.dat", kPassword}}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    WriteFile(path, ReadFile(fixtures + name));
    EXPECT_EQ(ProfileOf(path), 2);
    std::vector<DataValue> values;
    ASSERT_EQ(vx::ReadProtectedValues(path, secret, userKinds, values), DataFileStatus::Ok);
    EXPECT_EQ(values[0].data, "住院平台");
    EXPECT_EQ(values[2].data, "张三");
    EXPECT_EQ(values[3].data, "收费员");
    // Writing the read values back must leave the file byte for byte as the fixture, because an
    // unchanged write is skipped.
    ASSERT_EQ(vx::WriteProtectedValues(path, secret, values), DataFileStatus::Ok);
    EXPECT_EQ(ReadFile(path), ReadFile(fixtures + name));
  }
  // A picture cache under the folder key, and the error log (no password).
  const std::string pictures = dir.file("vxerpbutim.dat"), log = dir.file("errorlog.dat");
  WriteFile(pictures, ReadFile(fixtures + "vxerpbutim.dat"));
  WriteFile(log, ReadFile(fixtures + "errorlog.dat"));
  EXPECT_EQ(ProfileOf(pictures), 2);
  vx::RecordTableContent table;
  // The table header carries its field names and widths, which come back from the read.
  ASSERT_EQ(vx::ReadRecordTable(pictures, key, table), DataFileStatus::Ok);
  EXPECT_EQ(table.fields[0].name, "工作台身份证");
  EXPECT_EQ(table.fields[0].width, 200u);
  ASSERT_EQ(table.records.size(), 2u);
  // Explicit length 6 because the expected bytes contain a NUL.
  EXPECT_EQ(table.records[0][1].data, std::string("\x89PNG\0\x01", 6));
  EXPECT_EQ(table.records[1][0].data, "二");
  // Rewriting the same records leaves the table identical to the fixture.
  ASSERT_EQ(vx::RewriteRecords(pictures, key, table.records), DataFileStatus::Ok);
  EXPECT_EQ(ReadFile(pictures), ReadFile(fixtures + "vxerpbutim.dat"));
  // The error log is a plain table, read with no password.
  ASSERT_EQ(vx::ReadRecordTable(log, std::nullopt, table), DataFileStatus::Ok);
  ASSERT_EQ(table.records.size(), 1u);
  EXPECT_EQ(table.records[0][1].data, "连接中断");
}

// Files sealed before folders had keys: read with the earlier derivation,
// written in the current form at their next write.
TEST(FolderSecret, FilesOfTheEarlierFormatOpenAndAreSealedAnewWhenNextWritten) {
  const char* source = std::getenv("VX_SOURCE_DIR");
  ASSERT_TRUE(source);
  const std::string fixtures = std::string(source) + "/tests/platform/fixtures/earlier_format/";
  TempDir dir;
  const std::string user = dir.file("userinfo.dat"), pictures = dir.file("vxerpbutim.dat");
  // The same earlier-format table is copied twice: one copy is appended to, the other rewritten.
  const std::string rewritten = dir.file("vxliubutim.dat");
  WriteFile(user, ReadFile(fixtures + "userinfo.dat"));
  WriteFile(pictures, ReadFile(fixtures + "vxerpbutim.dat"));
  WriteFile(rewritten, ReadFile(fixtures + "vxerpbutim.dat"));
  // Earlier-format files name key profile 1.
  ASSERT_EQ(ProfileOf(user), 1);

  const std::vector<DataValue::Kind> userKinds(5, DataValue::Text);
  std::vector<DataValue> values;
  ASSERT_EQ(vx::ReadProtectedValues(user, kPassword, userKinds, values), DataFileStatus::Ok);
  EXPECT_EQ(values[2].data, "张三");
  vx::RecordTableContent table;
  ASSERT_EQ(vx::ReadRecordTable(pictures, kPassword, table), DataFileStatus::Ok);
  ASSERT_EQ(table.records.size(), 2u);
  EXPECT_EQ(table.records[0][1].data, std::string("\x89PNG\0\x01", 6));

  // The same values written again: sealed anew, then left alone.
  ASSERT_EQ(vx::WriteProtectedValues(user, kPassword, values), DataFileStatus::Ok);
  EXPECT_EQ(ProfileOf(user), 2);
  const ino_t sealed = StatOf(user).st_ino;
  // Once resealed, writing the same values again is skipped and the inode stays.
  ASSERT_EQ(vx::WriteProtectedValues(user, kPassword, values), DataFileStatus::Ok);
  EXPECT_EQ(StatOf(user).st_ino, sealed);
  ASSERT_EQ(vx::ReadProtectedValues(user, kPassword, userKinds, values), DataFileStatus::Ok);
  EXPECT_EQ(values[3].data, "收费员");

  // A table: an append writes it anew, whole; so does a rewrite.
  ASSERT_EQ(vx::AppendRecord(pictures, kPassword, {{DataValue::Text, "三"}, {DataValue::Bytes, "3"}}),
            DataFileStatus::Ok);
  ASSERT_EQ(vx::RewriteRecords(rewritten, kPassword, table.records), DataFileStatus::Ok);
  for (const std::string& path : {pictures, rewritten}) {
    EXPECT_EQ(ProfileOf(path), 2) << path;
    vx::RecordTableContent again;
    ASSERT_EQ(vx::ReadRecordTable(path, kPassword, again), DataFileStatus::Ok);
    // At least two records: the appended table holds three and the rewritten one two.
    ASSERT_GE(again.records.size(), 2u);
    EXPECT_EQ(again.records[1][0].data, "二");
    EXPECT_EQ(again.fields[0].width, 200u);
  }
  vx::RecordTableContent appended;
  ASSERT_EQ(vx::ReadRecordTable(pictures, kPassword, appended), DataFileStatus::Ok);
  ASSERT_EQ(appended.records.size(), 3u);
  EXPECT_EQ(appended.records[2][0].data, "三");
}

// A file planted beside the protected files (or one of them) never lends its
// salt to a new one.
TEST(FolderSecret, ANewFileNeverTakesItsSaltFromAFileBesideIt) {
  TempDir dir;
  const std::string planted(16, 'S');
  // Planted headers in both layouts, each with profile byte 1, a 16-byte salt of 'S' bytes and 40
  // filler bytes.
  WriteFile(dir.file("0.dat"), std::string("VXPV\x01\x01", 6) + planted + std::string(40, 'x'));
  WriteFile(dir.file("1.dat"), std::string("VXRT\x01\x01\x01", 7) + planted + std::string(40, 'x'));
  // A genuine file beside the new ones, whose salt must not be reused either.
  ASSERT_EQ(vx::WriteProtectedValues(dir.file("a.dat"), kPassword, Texts("甲", "乙"), false), DataFileStatus::Ok);
  // Both a profile-2 secret and a profile-1 password, so both derivations are checked.
  for (const std::string& secret : {kPassword, std::string("本院口令")}) {
    SCOPED_TRACE(secret);
    const std::string value = dir.file("userinfo.dat"), table = dir.file("vxerpbutim.dat");
    ASSERT_EQ(vx::WriteProtectedValues(value, secret, Texts("甲", "乙"), false), DataFileStatus::Ok);
    // true asks to replace an existing table; here none exists, and the call creates one.
    ASSERT_EQ(vx::CreateRecordTable(table, kPictureFields, secret, true), DataFileStatus::Ok);
    for (const std::string& made : {value, table}) {
      EXPECT_NE(SaltOf(made), planted) << made;
      EXPECT_NE(SaltOf(made), SaltOf(dir.file("a.dat"))) << made;
    }
    // Removed so the next secret creates both files anew.
    fs::remove(value);
    fs::remove(table);
  }
}

// ---- record tables

const std::vector<vx::RecordField> kLogFields = {
    {"登录名", DataValue::Text, 0}, {"日期时间", DataValue::Text, 0}, {"信息", DataValue::Text, 0}};

// Three text values matching kLogFields; the timestamp is fixed so records differ only by login
// and message.
vx::Record LogRecord(const std::string& login, const std::string& message) {
  return {{DataValue::Text, login}, {DataValue::Text, "2026-12-12 10:00:00"}, {DataValue::Text, message}};
}

// The parameter chooses protection: true seals the table under kPassword, false leaves it plain.
class RecordTableTest : public ::testing::TestWithParam<bool> {
 protected:
  vx::TablePassword password() const { return GetParam() ? vx::TablePassword(kPassword) : std::nullopt; }
  TempDir dir_;
};

TEST_P(RecordTableTest, AppendsReadsAndRewrites) {
  const std::string path = dir_.file("errorlog.dat");
  ASSERT_EQ(vx::CreateRecordTable(path, kLogFields, password()), DataFileStatus::Ok);
  // A second create without the replace flag refuses to touch the existing table.
  EXPECT_EQ(vx::CreateRecordTable(path, kLogFields, password()), DataFileStatus::AlreadyExists);

  vx::RecordTableContent t;
  ASSERT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::Ok);
  ASSERT_EQ(t.fields.size(), 3u);
  EXPECT_EQ(t.fields[1].name, "日期时间");
  EXPECT_TRUE(t.records.empty());

  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("admin", "对数据表x保存数据记录时操作错误！")),
            DataFileStatus::Ok);
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("张三", "")), DataFileStatus::Ok);
  // Wrong kinds or count: refused, nothing added.
  EXPECT_EQ(vx::AppendRecord(path, password(), {{DataValue::Text, "x"}}), DataFileStatus::WriteFailed);
  vx::Record wrongKind = LogRecord("x", "y");
  // The right count but a bytes value in a text field is refused too.
  wrongKind[2].kind = DataValue::Bytes;
  EXPECT_EQ(vx::AppendRecord(path, password(), wrongKind), DataFileStatus::WriteFailed);

  ASSERT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::Ok);
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(t.records[0][2].data, "对数据表x保存数据记录时操作错误！");
  EXPECT_EQ(t.records[1][0].data, "张三");

  // A rewrite replaces every record; the append that follows lands after the rewritten ones.
  ASSERT_EQ(vx::RewriteRecords(path, password(), {LogRecord("b", "2"), LogRecord("c", "3"), LogRecord("d", "4")}),
            DataFileStatus::Ok);
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("e", "5")), DataFileStatus::Ok);
  ASSERT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::Ok);
  ASSERT_EQ(t.records.size(), 4u);
  EXPECT_EQ(t.records[0][0].data, "b");
  EXPECT_EQ(t.records[3][0].data, "e");

  // Rewriting with no records keeps the fields, and the single entry shows no temporary file was
  // left.
  ASSERT_EQ(vx::RewriteRecords(path, password(), {}), DataFileStatus::Ok);
  ASSERT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::Ok);
  EXPECT_TRUE(t.records.empty());
  EXPECT_EQ(t.fields.size(), 3u);
  EXPECT_EQ(dir_.entries(), 1u);

  // Asked for with the other protection, or a wrong password: not readable.
  vx::TablePassword other = GetParam() ? std::nullopt : vx::TablePassword(kPassword);
  EXPECT_EQ(vx::ReadRecordTable(path, other, t), DataFileStatus::ReadFailed);
  EXPECT_EQ(vx::AppendRecord(path, other, LogRecord("x", "y")), DataFileStatus::ReadFailed);
  // A wrong password only applies when the table is protected.
  if (GetParam()) {
    EXPECT_EQ(vx::ReadRecordTable(path, std::string("wrong"), t), DataFileStatus::ReadFailed);
  }
}

TEST_P(RecordTableTest, ATableThatWouldNotChangeIsNotWritten) {
  const std::string path = dir_.file("errorlog.dat");
  ASSERT_EQ(vx::CreateRecordTable(path, kLogFields, password()), DataFileStatus::Ok);
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("a", "1")), DataFileStatus::Ok);
  SetModified(path, MinuteAgo());
  const struct stat before = StatOf(path);
  // Same inode and same modification second mean the file was neither replaced nor written.
  auto unchanged = [&] {
    const struct stat now = StatOf(path);
    return now.st_ino == before.st_ino && now.st_mtim.tv_sec == before.st_mtim.tv_sec;
  };
  // The same single record is skipped; a different one forces a write.
  ASSERT_EQ(vx::RewriteRecords(path, password(), {LogRecord("a", "1")}), DataFileStatus::Ok);
  EXPECT_TRUE(unchanged());
  ASSERT_EQ(vx::RewriteRecords(path, password(), {LogRecord("a", "2")}), DataFileStatus::Ok);
  EXPECT_FALSE(unchanged());

  // An empty table asked for again, with its fields and protection.
  ASSERT_EQ(vx::RewriteRecords(path, password(), {}), DataFileStatus::Ok);
  SetModified(path, MinuteAgo());
  const ino_t empty = StatOf(path).st_ino;
  // Asking, with the replace flag, for an empty table with the same fields and protection is a
  // no-op on a table that is already exactly that.
  ASSERT_EQ(vx::CreateRecordTable(path, kLogFields, password(), true), DataFileStatus::Ok);
  EXPECT_EQ(StatOf(path).st_ino, empty);
  // Different fields make the replace go ahead, leaving a table of one field.
  ASSERT_EQ(vx::CreateRecordTable(path, {kLogFields[0]}, password(), true), DataFileStatus::Ok);
  EXPECT_NE(StatOf(path).st_ino, empty);
  vx::RecordTableContent t;
  ASSERT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::Ok);
  EXPECT_EQ(t.fields.size(), 1u);
}

TEST_P(RecordTableTest, MissingTableIsNeverCreatedByUse) {
  // The parent folder exists, so only the missing file itself can make these calls fail.
  const std::string path = dir_.file("Recent/my_soft_admin.dat");
  fs::create_directories(dir_.file("Recent"));
  vx::RecordTableContent t;
  EXPECT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::OpenFailed);
  EXPECT_EQ(vx::AppendRecord(path, password(), LogRecord("a", "b")), DataFileStatus::OpenFailed);
  EXPECT_EQ(vx::RewriteRecords(path, password(), {}), DataFileStatus::OpenFailed);
  // None of the three calls created the file.
  EXPECT_FALSE(fs::exists(path));
}

TEST_P(RecordTableTest, AnyChangedByteIsDetected) {
  const std::string path = dir_.file("t.dat");
  ASSERT_EQ(vx::CreateRecordTable(path, kLogFields, password()), DataFileStatus::Ok);
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("a", "一")), DataFileStatus::Ok);
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("b", "二")), DataFileStatus::Ok);
  const std::string bytes = ReadFile(path);
  vx::RecordTableContent t;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string b = bytes;
    // Flips bit 0x10 of each byte in turn; every change must fail the read, including in plain
    // tables.
    b[i] = static_cast<char>(b[i] ^ 0x10);
    WriteFile(path, b);
    EXPECT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::ReadFailed) << "byte " << i;
  }
  // Two whole records swapped in place no longer read either.
  const std::string empty = dir_.file("empty.dat");
  ASSERT_EQ(vx::CreateRecordTable(empty, kLogFields, password()), DataFileStatus::Ok);
  // The header size is taken from an empty table with the same fields and protection.
  const size_t header = ReadFile(empty).size();
  // Both records have equal encoded size, since logins "a"/"b" and messages "一"/"二" have equal
  // byte lengths, so half of what follows the header is one record's frame.
  const size_t frame = (bytes.size() - header) / 2;
  // The two frames are swapped, and the reordered table must not read.
  WriteFile(path, bytes.substr(0, header) + bytes.substr(header + frame) + bytes.substr(header, frame));
  EXPECT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::ReadFailed);
}

TEST_P(RecordTableTest, AFailedOrUnfinishedAppendLosesOnlyItsOwnRecord) {
  const std::string path = dir_.file("errorlog.dat");
  ASSERT_EQ(vx::CreateRecordTable(path, kLogFields, password()), DataFileStatus::Ok);
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("a", "1")), DataFileStatus::Ok);
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("b", "2")), DataFileStatus::Ok);
  const std::string before = ReadFile(path);
  {
    // Only 10 bytes of room beyond the current size, while the new record carries a 500-byte
    // message.
    FileSizeLimit limit(before.size() + 10);
    EXPECT_EQ(vx::AppendRecord(path, password(), LogRecord("c", std::string(500, 'x'))),
              DataFileStatus::WriteFailed);
  }
  // The failed append leaves the table byte for byte as it was.
  EXPECT_EQ(ReadFile(path), before);

  // An append cut short (the machine stopped mid-write) leaves a tail that
  // readers skip and the next append replaces.
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("c", "3")), DataFileStatus::Ok);
  const std::string withThird = ReadFile(path);
  // Keeps the header, the first two records and a piece of the third: either 3 bytes of its frame
  // or all but its last byte.
  for (size_t keep : {before.size() + 3, withThird.size() - 1}) {
    WriteFile(path, withThird.substr(0, keep));
    vx::RecordTableContent t;
    ASSERT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::Ok);
    EXPECT_EQ(t.records.size(), 2u);
  }
  // Appending on the cut file (all but one byte of the third frame left) replaces that tail, so
  // the table reads back with three records, the last one new.
  ASSERT_EQ(vx::AppendRecord(path, password(), LogRecord("d", "4")), DataFileStatus::Ok);
  vx::RecordTableContent t;
  ASSERT_EQ(vx::ReadRecordTable(path, password(), t), DataFileStatus::Ok);
  ASSERT_EQ(t.records.size(), 3u);
  EXPECT_EQ(t.records[2][0].data, "d");
}

// Runs each RecordTableTest twice, named Protected and Plain after the parameter.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutPassword, RecordTableTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Protected" : "Plain"; });

TEST(RecordTable, TextsAreCutToTheirWidthAtACharacterBoundary) {
  TempDir dir;
  const std::string path = dir.file("vxerpbutim.dat");
  // The text field is only 4 bytes wide; the bytes field has width 0 and keeps whatever it is
  // given.
  const std::vector<vx::RecordField> fields = {{"工作台身份证", DataValue::Text, 4},
                                               {"通常图片", DataValue::Bytes, 0}};
  ASSERT_EQ(vx::CreateRecordTable(path, fields, kPassword), DataFileStatus::Ok);
  // 3000 bytes in the width-0 bytes field must come back whole.
  const std::string picture(3000, '\x7F');
  ASSERT_EQ(vx::AppendRecord(path, kPassword, {{DataValue::Text, "一二"}, {DataValue::Bytes, picture}}),
            DataFileStatus::Ok);
  ASSERT_EQ(vx::AppendRecord(path, kPassword, {{DataValue::Text, "abcdef"}, {DataValue::Bytes, ""}}),
            DataFileStatus::Ok);
  vx::RecordTableContent t;
  ASSERT_EQ(vx::ReadRecordTable(path, kPassword, t), DataFileStatus::Ok);
  ASSERT_EQ(t.records.size(), 2u);
  EXPECT_EQ(t.records[0][0].data, "一");  // 6 bytes do not fit in 4; the second character goes whole
  EXPECT_EQ(t.records[0][1].data, picture);
  // ASCII text is cut at exactly 4 bytes.
  EXPECT_EQ(t.records[1][0].data, "abcd");
  EXPECT_EQ(t.fields[0].width, 4u);

  // Replacing an existing table on request.
  ASSERT_EQ(vx::CreateRecordTable(path, fields, kPassword, true), DataFileStatus::Ok);
  ASSERT_EQ(vx::ReadRecordTable(path, kPassword, t), DataFileStatus::Ok);
  EXPECT_TRUE(t.records.empty());
}

}  // namespace
