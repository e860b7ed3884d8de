// The console buttons' picture caches: hexadecimal picture texts, lookups by
// id without regard to letter case, append-only records, and a missing or
// damaged cache made anew.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/button_picture_cache.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "shared/settings.h"
#include "tests/support/temp_dir.h"

namespace {

using vx::ButtonPictures;

TEST(HexPictureText, DecodesUpperCasePairsOnly) {
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"4142", "AB"},
      {"41G2", std::string("A\0", 2)},
      {"414", "A"},
      {"", ""},
      {"4a", std::string("\0", 1)},  // lower-case digits are no digits
      {"00FF7F", std::string("\x00\xFF\x7F", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(vx::HexPictureToBytes(c.text), c.bytes) << c.text;
}

class PictureCache : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::SetProgramFolder(dir.path());
    std::filesystem::create_directories(dir.file("lib"));
    path = vx::FlowPictureCachePath();
  }
  void TearDown() override {
    vx::ClosePictureCache(path);
    vx::SetProgramFolder("");
  }
  vx::testing::TempDir dir{"vx_picture_cache"};
  std::string path;
  const ButtonPictures first{"normal-1", "hover-1", "disabled-1"};
};

TEST_F(PictureCache, MissingCacheIsCreatedOnTheFirstStoreAndFoundAfter) {
  EXPECT_EQ(path, dir.file("lib/vxliubutim.dat"));
  ButtonPictures out{"x", "y", "z"};
  EXPECT_FALSE(vx::OpenPictureCache(path));
  EXPECT_FALSE(vx::FindButtonPicture(path, vx::kFlowPictureKey, "101001", out));
  EXPECT_EQ(out.normal, "x");  // a miss leaves the outputs alone

  ASSERT_TRUE(vx::AddButtonPicture(path, vx::kFlowPictureKey, "101001", first));
  ASSERT_TRUE(vx::FindButtonPicture(path, vx::kFlowPictureKey, "101001", out));
  EXPECT_EQ(out.normal + "|" + out.hover + "|" + out.disabled, "normal-1|hover-1|disabled-1");

  // The file is a protected record table with the key field named as given.
  vx::ClosePictureCache(path);
  vx::RecordTableContent content;
  ASSERT_EQ(vx::ReadRecordTable(path, vx::LoadSecuritySettings().datafilePassword, content),
            vx::DataFileStatus::Ok);
  ASSERT_EQ(content.fields.size(), 4u);
  EXPECT_EQ(content.fields[0].name, "流程身份证");
  EXPECT_EQ(content.fields[0].width, 200u);
  EXPECT_EQ(content.fields[3].name, "禁止图片");
  EXPECT_NE(vx::ReadRecordTable(path, std::nullopt, content), vx::DataFileStatus::Ok);
}

TEST_F(PictureCache, KeysIgnoreLetterCaseAndTheFirstRecordStays) {
  ASSERT_TRUE(vx::AddButtonPicture(path, vx::kFlowPictureKey, "a1", first));
  ASSERT_TRUE(vx::AddButtonPicture(path, vx::kFlowPictureKey, "A1", {"normal-2", "", ""}));
  ButtonPictures out;
  // Read back from the file, not from what this run appended.
  ASSERT_TRUE(vx::OpenPictureCache(path));
  ASSERT_TRUE(vx::FindButtonPicture(path, vx::kFlowPictureKey, "A1", out));
  EXPECT_EQ(out.normal, "normal-1");
  // Another key field name finds nothing in this cache.
  EXPECT_FALSE(vx::FindButtonPicture(path, vx::kWorkbenchPictureKey, "a1", out));
}

TEST_F(PictureCache, DamagedCacheMissesAndIsReplacedWhole) {
  { std::ofstream(path, std::ios::binary) << "not a record table"; }
  ButtonPictures out;
  EXPECT_FALSE(vx::FindButtonPicture(path, vx::kFlowPictureKey, "101001", out));
  ASSERT_TRUE(vx::AddButtonPicture(path, vx::kFlowPictureKey, "101001", first));
  ASSERT_TRUE(vx::OpenPictureCache(path));
  EXPECT_TRUE(vx::FindButtonPicture(path, vx::kFlowPictureKey, "101001", out));
  EXPECT_EQ(dir.entries(), 1u);  // no temporary file left beside lib/
  size_t inLib = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.file("lib"))) inLib += e.exists();
  EXPECT_EQ(inLib, 1u);
}

TEST_F(PictureCache, AnotherPasswordCountsAsUnreadable) {
  ASSERT_TRUE(vx::AddButtonPicture(path, vx::kFlowPictureKey, "101001", first));
  vx::ClosePictureCache(path);
  vx::IniWrite(dir.file("sysset.ini"), "security", "datafile_password", "另一个口令");
  ButtonPictures out;
  EXPECT_FALSE(vx::FindButtonPicture(path, vx::kFlowPictureKey, "101001", out));
}

TEST_F(PictureCache, AStoreThatCannotBeWrittenReportsFailure) {
  std::filesystem::remove_all(dir.file("lib"));
  EXPECT_FALSE(vx::AddButtonPicture(path, vx::kFlowPictureKey, "101001", first));
}

}  // namespace
