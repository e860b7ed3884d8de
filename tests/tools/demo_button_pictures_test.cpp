// The demo's console buttons: pictures drawn to each button's size and stored
// as hexadecimal text the desktop decodes, and flow buttons that launch
// modules the registry knows.
#include <gtest/gtest.h>

#include <QImage>

#include "desktop/button_picture_cache.h"
#include "desktop/module_launcher.h"
#include "platform/odbc/odbc_result.h"
#include "shared/number_text.h"
#include "shared/sql_text.h"
#include "tests/support/answer_matchers.h"
#include "tests/tools/demo_database.h"
#include "tools/vxsetup/demo_button_pictures.h"

namespace {

// Fixture built on DemoDatabase: each test starts from the demo data with FillDemoButtonPictures
// already run over it.
class DemoButtons : public vx::test::DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    // A skipped or failed base SetUp leaves no usable database, so the pictures are not filled.
    if (IsSkipped() || HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(vx::setup::FillDemoButtonPictures(db, error)) << error;
  }
};

TEST(HexPictureText, WritesUpperCasePairsTheDesktopReadsBack) {
  // Four bytes cover a zero, a leading-zero digit, mixed letters and all ones; each byte becomes
  // two upper-case digits, and HexPictureToBytes must give the same bytes back.
  const std::string bytes("\x00\x0F\xAB\xFF", 4);
  EXPECT_EQ(vx::setup::HexPictureText(bytes), "000FABFF");
  EXPECT_EQ(vx::HexPictureToBytes(vx::setup::HexPictureText(bytes)), bytes);
}

TEST_F(DemoButtons, EveryButtonHasThreePicturesOfItsSize) {
  VX_REQUIRE_ENGINE(folder);
  size_t buttons = 0;
  for (const char* table : {"system_button_work", "system_button_lc"}) {
    vx::QueryResult rows = vx::test::Reached(vx::RunQuery(db, std::string("select * from ") + table));
    ASSERT_TRUE(rows.ok());
    for (; !rows.atEnd(); rows.moveNext(), ++buttons) {
      // Width and height are stored as text; the decoded picture must match them exactly.
      const QSize size(static_cast<int>(vx::TextToNumber(rows.text("宽度"))),
                       static_cast<int>(vx::TextToNumber(rows.text("高度"))));
      // Each of the three picture columns must decode into an image QImage can load from its
      // bytes.
      for (const char* column : {"通常图片", "点燃图片", "禁止图片"}) {
        QImage image;
        ASSERT_TRUE(image.loadFromData(
            QByteArray::fromStdString(vx::HexPictureToBytes(rows.text(column)))))
            << table << " " << rows.text("ID") << " " << column;
        EXPECT_EQ(image.size(), size) << table << " " << rows.text("ID");
      }
    }
  }
  // Both tables together must hold more than three buttons, so an almost empty demo fails.
  EXPECT_GT(buttons, 3u);
  // A second run leaves pictures that are there alone.
  const std::string before = vx::test::Reached(vx::RunQuery(db, "select * from system_button_lc")).text("通常图片");
  std::string error;
  ASSERT_TRUE(vx::setup::FillDemoButtonPictures(db, error)) << error;
  EXPECT_EQ(vx::test::Reached(vx::RunQuery(db, "select * from system_button_lc")).text("通常图片"), before);
}

TEST_F(DemoButtons, FlowButtonsLaunchRegisteredModules) {
  VX_REQUIRE_ENGINE(folder);
  vx::QueryResult flows = vx::test::Reached(vx::RunQuery(db, "select * from system_button_lc"));
  ASSERT_TRUE(flows.ok());
  ASSERT_GT(flows.rowCount(), 0u);
  for (; !flows.atEnd(); flows.moveNext()) {
    // The title and identity columns, quoted, join a flow button row to its launch row.
    const std::string where = "where [流程台标题]=" + vx::Quote(flows.text("流程台标题")) +
                              " and [流程身份证]=" + vx::Quote(flows.text("流程身份证"));
    vx::QueryResult launch = vx::test::Reached(vx::RunQuery(db, "select * from system_button_modea " + where));
    // Exactly one launch row per flow button; none or a duplicate fails.
    ASSERT_EQ(launch.rowCount(), 1u) << where;
    EXPECT_EQ(launch.text("模块名称"), flows.text("模块名称")) << where;
    EXPECT_TRUE(vx::test::Reached(vx::FindModuleRegistration(db, launch.text("模块名称"), launch.text("模块身份证"))))
        << where;
  }
  // Each workbench row's ids run from its first to its last.
  vx::QueryResult work = vx::test::Reached(vx::RunQuery(db, "select * from system_button_work"));
  for (; !work.atEnd(); work.moveNext()) {
    // For each pair of columns, the count must equal last minus first plus one: markers 5 to 9
    // give a count of 5.
    for (auto [count, first, last] : {std::tuple{"流程按钮总数", "开始标记数", "结束标记数"},
                                      std::tuple{"箭头总数", "箭头开始", "箭头结束"}})
      EXPECT_EQ(vx::TextToNumber(work.text(last)) - vx::TextToNumber(work.text(first)) + 1,
                vx::TextToNumber(work.text(count)))
          << work.text("工作台标题") << " " << count;
  }
}

}  // namespace
