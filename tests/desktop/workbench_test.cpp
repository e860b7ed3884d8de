// The console's workbench and flow pages built from their tables on the
// stored main window: buttons placed from their rows, hidden rows that still
// build their flow, flow buttons enabled by role, arrows by direction, the
// picture caches, refused table names, clicks, and the flow page order.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QProgressBar>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "desktop/arrow_picture.h"
#include "desktop/button_picture_cache.h"
#include "desktop/console_pages.h"
#include "desktop/form_components.h"
#include "desktop/module_permission.h"
#include "desktop/splash_window.h"
#include "desktop/workbench.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "platform/ui/picture_button.h"
#include "shared/database_connection.h"
#include "shared/settings.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/test_engine.h"

namespace {

using vx::PictureButton;
using vx::Quote;
using Picture = PictureButton::Picture;

// Visibility is the component's own: the flow pages other than the current
// one are hidden as a whole.

// A small PNG of one colour, as hexadecimal picture text.
std::string HexPicture(Qt::GlobalColor colour) {
  // An 8x8 image filled with one colour, saved as PNG into memory and returned as upper-case hex,
  // the text form the tests put in picture columns.
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toHex().toUpper().toStdString();
}

// Samples the middle pixel (4,4); the test pictures are a single colour, so any one pixel tells
// the colour.
QColor Colour(const PictureButton* b, Picture which) {
  return b->picture(which).toImage().pixelColor(4, 4);
}

// Decodes the bytes from ArrowPicture and converts them to ARGB32, so the image compares pixel for
// pixel with a button's disabled picture.
QImage ArrowImage(const std::string& direction) {
  QImage image;
  image.loadFromData(QByteArray::fromStdString(vx::ArrowPicture(direction)));
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Each test gets an engine database, the shell's form components registered, a scripted message
// port and the main window loaded by Build; the window is deleted before every rebuild and in
// TearDown.
class Workbench : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder);
    ASSERT_EQ(vx::ConnectDatabase(db), 1);
    vx::RegisterShellFormComponents();
    folder.WriteUserInfo("tovrisk");  // the built-in administrator
  }
  void TearDown() override { delete window; }

  void Exec(const std::string& sql) {
    ASSERT_TRUE(vx::RunStatement(db, sql).ok) << sql << "\n" << db.lastMessage;
  }
  // Joins the values with commas, each one passed through Quote, inside one pair of parentheses.
  std::string Values(std::initializer_list<std::string> values) {
    std::string out;
    for (const std::string& v : values) out += (out.empty() ? "" : ",") + Quote(v);
    return "(" + out + ")";
  }
  // Values follow the twenty listed columns in order: identity, title, visible flag, left, top,
  // width, height, tip, three pictures, flow page, flow table, flow button count, first and last
  // flow identities, arrow table, arrow count, first and last arrow identities.
  void AddWorkbenchRow(std::initializer_list<std::string> values) {
    Exec("insert into system_button_work ([工作台身份证],[工作台标题],[可视],[左边],[顶边],[宽度],"
         "[高度],[提示文本],[通常图片],[点燃图片],[禁止图片],[流程子夹],[流程数据表],[流程按钮总数],"
         "[开始标记数],[结束标记数],[箭头表],[箭头总数],[箭头开始],[箭头结束]) values " +
         Values(values));
  }
  // Values follow the thirteen listed columns: identity, page, flow title, module name, visible
  // flag, geometry, tip and three pictures.
  void AddFlowRow(std::initializer_list<std::string> values) {
    Exec("insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],"
         "[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values " +
         Values(values));
  }
  void AddArrow(const std::string& id, const std::string& page, const std::string& left,
                const std::string& top, const std::string& direction) {
    Exec("insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values " +
         Values({id, page, left, top, direction}));
  }

  // A typical workbench: row 101 with a flow of three buttons and four arrows
  // on page 2, and a hidden row 102 whose flow lies on page 11.
  void AddStandardRows() {
    // The counts agree with their identity ranges: 101001 to 101003 spans 3 buttons and 201001 to
    // 201004 spans 4 arrows.
    AddWorkbenchRow({"101", "住院管理", "Y", "10", "20", "120", "60", "住院流程", red, green,
                     blue, "2", "system_button_lc", "3", "101001", "101003", "system_button_jt",
                     "4", "201001", "201004"});
    // Row 102 has 可视 N, no pictures and no arrows, and its flow spans 110001 to 110002, two
    // buttons.
    AddWorkbenchRow({"102", "门诊管理", "N", "150", "20", "110", "50", "门诊流程", "", "", "",
                     "11", "system_button_lc", "2", "110001", "110002", "system_button_jt", "0",
                     "", ""});
    AddFlowRow({"101001", "2", "住院通知", "住院通知", "Y", "30", "40", "90", "45", "开通知", red,
                green, blue});
    AddFlowRow({"101002", "2", "住院登记", "住院登记", "Y", "200", "40", "90", "45", "", "", "",
                ""});
    // 101003 is hidden but still counts as enabled in FlowStates, which checks only isEnabled.
    AddFlowRow({"101003", "2", "出院登记", "出院登记", "N", "370", "40", "90", "45", "", "", "",
                ""});
    AddFlowRow({"110001", "11", "挂号", "挂号", "Y", "30", "200", "80", "40", "", "", "", ""});
    AddFlowRow({"110002", "11", "收费", "收费", "Y", "150", "200", "80", "40", "", "", "", ""});
    // Directions 1 to 4 each get their own picture.
    AddArrow("201001", "2", "130", "50", "1");
    AddArrow("201002", "2", "300", "50", "2");
    AddArrow("201003", "2", "130", "120", "3");
    AddArrow("201004", "2", "300", "120", "4");
  }

  // Loads a fresh MainWindow on every call and builds from the 真_工作台 template, so each rebuild
  // reflects the current rows, caches and local user.
  QWidget* Build() {
    delete window;
    std::string error;
    window = vx::LoadForm("MainWindow", nullptr, &error);
    EXPECT_NE(window, nullptr) << error;
    vx::BuildWorkbench(db, window, vx::FindComponentAs<PictureButton>(window, "真_工作台"));
    return window;
  }

  // Every picture button whose tag is exactly `tag`.
  std::vector<PictureButton*> Tagged(const std::string& tag) const {
    std::vector<PictureButton*> found;
    for (PictureButton* b : window->findChildren<PictureButton*>())
      if (vx::ComponentTagText(b) == tag) found.push_back(b);
    return found;
  }
  // Expects exactly one match and returns nullptr when there is none, so callers can ASSERT_NE on
  // the result.
  PictureButton* One(const std::string& tag) const {
    auto found = Tagged(tag);
    EXPECT_EQ(found.size(), 1u) << tag;
    return found.empty() ? nullptr : found[0];
  }
  PictureButton* Named(const char* name) const {
    return vx::FindComponentAs<PictureButton>(window, name);
  }
  // "tag:enabled" of the three flow buttons on page 2.
  std::string FlowStates() const {
    std::string s;
    for (const char* tag : {"101001住院通知", "101002住院登记", "101003出院登记"})
      if (PictureButton* b = One(tag)) s += std::string(b->isEnabled() ? "1" : "0");
    return s;
  }

  vx::test::EngineFolder folder;
  vx::DatabaseRef db;
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
  QWidget* window = nullptr;
  // Computed once per fixture and used both in the rows and in the colour checks.
  const std::string red = HexPicture(Qt::red), green = HexPicture(Qt::green),
                    blue = HexPicture(Qt::blue);
};

TEST_F(Workbench, ButtonsFlowsAndArrowsAreLaidOutFromTheirRows) {
  VX_REQUIRE_ENGINE(folder);
  AddStandardRows();
  Build();

  // Row 1 takes the template itself, row 2 a clone on the same picture box.
  PictureButton* first = Named("真_工作台");
  // The tag joins the row's identity and title with nothing between them: 101 and 住院管理 give
  // 101住院管理.
  EXPECT_EQ(vx::ComponentTagText(first), "101住院管理");
  EXPECT_EQ(first->text().toStdString(), "住院管理");
  EXPECT_EQ(first->geometry(), QRect(10, 20, 120, 60));
  EXPECT_FALSE(first->isHidden());
  EXPECT_EQ(first->toolTip().toStdString(), "住院流程");
  EXPECT_EQ(Colour(first, Picture::Normal), QColor(Qt::red));
  EXPECT_EQ(Colour(first, Picture::Hover), QColor(Qt::green));
  EXPECT_EQ(Colour(first, Picture::Disabled), QColor(Qt::blue));
  PictureButton* second = One("102门诊管理");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->parentWidget(), first->parentWidget());
  EXPECT_EQ(second->geometry(), QRect(150, 20, 110, 50));
  EXPECT_TRUE(second->isHidden());

  // Page 2: the template flow button and two clones, the third hidden.
  PictureButton* notice = Named("真_流程按钮1");
  EXPECT_EQ(vx::ComponentTagText(notice), "101001住院通知");
  EXPECT_EQ(notice->geometry(), QRect(30, 40, 90, 45));
  EXPECT_EQ(notice->toolTip().toStdString(), "开通知");
  EXPECT_EQ(Colour(notice, Picture::Normal), QColor(Qt::red));
  PictureButton* registration = One("101002住院登记");
  ASSERT_NE(registration, nullptr);
  // Clones go onto the picture box of their page: 采购_工作台图片框 for page 2.
  EXPECT_EQ(registration->parentWidget()->objectName().toStdString(), "采购_工作台图片框");
  EXPECT_EQ(registration->geometry(), QRect(200, 40, 90, 45));
  EXPECT_FALSE(registration->isHidden());
  EXPECT_TRUE(One("101003出院登记")->isHidden());
  EXPECT_EQ(FlowStates(), "111");  // the administrator is never refused

  // The hidden workbench row still builds page 11 from the tenth template.
  EXPECT_EQ(vx::ComponentTagText(Named("真_流程按钮10")), "110001挂号");
  PictureButton* fee = One("110002收费");
  ASSERT_NE(fee, nullptr);
  // Page 11's buttons go onto 储运_工作台图片框.
  EXPECT_EQ(fee->parentWidget()->objectName().toStdString(), "储运_工作台图片框");
  EXPECT_EQ(fee->pos(), QPoint(150, 200));

  // Arrows: placed, disabled, keeping the template's size, pictured by direction.
  const std::map<std::string, std::string> directions = {
      {"201001", "1"}, {"201002", "2"}, {"201003", "3"}, {"201004", "4"}};
  for (const auto& [id, direction] : directions) {
    PictureButton* arrow = One(id);
    ASSERT_NE(arrow, nullptr) << id;
    EXPECT_FALSE(arrow->isHidden()) << id;
    EXPECT_FALSE(arrow->isEnabled()) << id;
    // 28x28 is the arrow template's size; the arrow rows give only a position.
    EXPECT_EQ(arrow->size(), QSize(28, 28)) << id;
    EXPECT_EQ(arrow->picture(Picture::Disabled).toImage().convertToFormat(QImage::Format_ARGB32),
              ArrowImage(direction))
        << id;
  }
  EXPECT_EQ(One("201003")->pos(), QPoint(130, 120));
  // Four different pictures; anything unknown points right.
  EXPECT_NE(ArrowImage("1"), ArrowImage("2"));
  EXPECT_NE(ArrowImage("3"), ArrowImage("4"));
  EXPECT_EQ(ArrowImage(""), ArrowImage("4"));
  EXPECT_EQ(ArrowImage("右"), ArrowImage("4"));
  // The head is wider than the shaft: off the middle line only the head's
  // side is drawn.
  const QImage right = ArrowImage("4"), left = ArrowImage("3");
  // Sampled along y=8 at x=6 and x=18: the right arrow's head lies on the right, so x=18 is more
  // opaque there, and the left arrow reverses this.
  EXPECT_GT(right.pixelColor(18, 8).alpha(), right.pixelColor(6, 8).alpha());
  EXPECT_LT(left.pixelColor(18, 8).alpha(), left.pixelColor(6, 8).alpha());

  // Both caches now hold the pictures of the rows seen.
  vx::ButtonPictures cached;
  // Building stores each row's pictures under its identity: 101 in the workbench cache and 101001
  // in the flow cache.
  EXPECT_TRUE(vx::FindButtonPicture(vx::WorkbenchPictureCachePath(), vx::kWorkbenchPictureKey,
                                    "101", cached));
  EXPECT_TRUE(vx::FindButtonPicture(vx::FlowPictureCachePath(), vx::kFlowPictureKey, "101001",
                                    cached));
  vx::ClosePictureCache(vx::WorkbenchPictureCachePath());
  vx::ClosePictureCache(vx::FlowPictureCachePath());
  // Building showed no message to the user.
  EXPECT_TRUE(port.entries.empty());
}

TEST_F(Workbench, SplashProgressCountsTheRows) {
  VX_REQUIRE_ENGINE(folder);
  AddStandardRows();
  window = vx::LoadForm("MainWindow");
  ASSERT_NE(window, nullptr);
  vx::OpenSplashWindow(window);
  QProgressBar* bar = vx::SplashProgressBar();
  ASSERT_NE(bar, nullptr);
  // Starting values that the build must replace.
  bar->setValue(0);
  bar->setMaximum(100);
  vx::BuildWorkbench(db, window, Named("真_工作台"));
  // The maximum becomes the number of workbench rows (2), and the value reaches it.
  EXPECT_EQ(bar->maximum(), 2);
  EXPECT_EQ(bar->value(), 2);
  vx::CloseSplashWindow();
}

TEST_F(Workbench, RowsWhoseNumbersDisagreeOrNameBadTablesBuildNoFlow) {
  VX_REQUIRE_ENGINE(folder);
  // 3 buttons cannot run from 101001 to 101004; table names with more than a
  // plain name are refused before any statement is built.
  AddWorkbenchRow({"101", "住院管理", "Y", "10", "20", "120", "60", "", "", "", "", "2",
                   "system_button_lc", "3", "101001", "101004", "system_button_jt", "1", "201001",
                   "201001"});
  AddWorkbenchRow({"102", "门诊", "Y", "10", "90", "120", "60", "", "", "", "", "3",
                   "system_button_lc where 1=1 union select * from system_password --", "1",
                   "102001", "102001", "system_button_jt;drop table system_info", "1", "202001",
                   "202001"});
  AddFlowRow({"101001", "2", "住院通知", "住院通知", "Y", "30", "40", "90", "45", "", "", "", ""});
  AddFlowRow({"102001", "3", "挂号", "挂号", "Y", "30", "40", "90", "45", "", "", "", ""});
  AddArrow("201001", "2", "130", "50", "1");
  AddArrow("202001", "3", "130", "50", "1");
  Build();
  // Row 101's 3 buttons cannot span 101001 to 101004, so its flow is not built and the first flow
  // template keeps the tag and text it has in the form.
  EXPECT_EQ(vx::ComponentTagText(Named("真_流程按钮1")), "101001");
  EXPECT_EQ(Named("真_流程按钮1")->text().toStdString(), "采购流程");
  EXPECT_FALSE(Named("真_流程箭头1")->isHidden());  // its arrow numbers agree
  // Row 102 names tables with more than a plain name, so the second flow template and its arrow
  // keep their form tags and the arrow stays hidden.
  EXPECT_EQ(vx::ComponentTagText(Named("真_流程按钮2")), "102001");
  EXPECT_EQ(vx::ComponentTagText(Named("真_流程箭头2")), "202001");
  EXPECT_TRUE(Named("真_流程箭头2")->isHidden());
  EXPECT_EQ(vx::CountRecords(db, "system_info"), "0");  // still there
}

TEST_F(Workbench, AnEmptyTableLeavesTheTemplateAsDesigned) {
  VX_REQUIRE_ENGINE(folder);
  Build();
  PictureButton* first = Named("真_工作台");
  // With no rows, the template keeps the tag 101 and text 门诊管理 it has in the form.
  EXPECT_EQ(vx::ComponentTagText(first), "101");
  EXPECT_EQ(first->text().toStdString(), "门诊管理");
  first->click();  // not routed: the console stays on its page
  EXPECT_EQ(vx::FindComponentAs<QTabWidget>(window, "选择夹2")->currentIndex(), 0);
}

TEST_F(Workbench, FlowButtonsAreEnabledByTheUsersRole) {
  VX_REQUIRE_ENGINE(folder);
  AddStandardRows();
  Exec("insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values "
       "('M1','住院收费员','住院登记'),('M2','住院收费员','挂号'),('M3','别的角色','住院通知')");
  const struct {
    const char* login;
    const char* role;  // its system_password row ("" none)
    const char* states;
  } cases[] = {
      {"tovrisk", "", "111"},      // built-in administrator, never tested
      {"boss", "管理员", "111"},
      {"anyone", "默认权限", "111"},
      {"clerk", "住院收费员", "010"},
      {"nobody", "无权角色", "000"},  // a role without rows
      {"stranger", "", "000"},       // no account row at all
  };
  // Account rows accumulate over the rounds, but each round writes a new local user and rebuilds,
  // so only the current login decides.
  for (const auto& c : cases) {
    // An empty role adds no account row for that login.
    if (*c.role)
      Exec("insert into system_password ([登陆名],[角色策略],[帐号状态]) values (" +
           Quote(c.login) + "," + Quote(c.role) + ",'正常')");
    folder.WriteUserInfo(c.login);
    Build();
    // The digits are the enabled states of 101001, 101002 and 101003: the clerk's role grants only
    // 住院登记, so only the middle one is on.
    EXPECT_EQ(FlowStates(), c.states) << c.login;
  }
  // A refused button shows its disabled picture.
  folder.WriteUserInfo("nobody");
  Build();
  PictureButton* notice = Named("真_流程按钮1");
  // A refused button shows its disabled picture, blue for 101001.
  EXPECT_EQ(notice->currentPicture(), Picture::Disabled);
  EXPECT_EQ(Colour(notice, notice->currentPicture()), QColor(Qt::blue));

  // Without a given role the login's own decides.
  EXPECT_EQ(vx::CheckModulePermission(db, "clerk", "住院登记", ""), true);
  EXPECT_EQ(vx::CheckModulePermission(db, "clerk", "住院通知", ""), false);
  // A given role overrides the login's own, and 默认权限 allows the module the clerk's role does not.
  EXPECT_EQ(vx::CheckModulePermission(db, "clerk", "住院通知", "默认权限"), true);
  // A module name carrying a quote matches no grant.
  EXPECT_EQ(vx::CheckModulePermission(db, "clerk", "住院登记' or '1'='1", ""), false);
}

TEST_F(Workbench, CachedPicturesWinUntilTheCacheIsDeleted) {
  VX_REQUIRE_ENGINE(folder);
  AddStandardRows();
  // The first build fills both caches with red.
  Build();
  Exec("update system_button_work set [通常图片]=" + Quote(HexPicture(Qt::yellow)));
  Exec("update system_button_lc set [通常图片]=" + Quote(HexPicture(Qt::yellow)));
  // The tables now hold yellow, but both buttons stay red because their pictures come from the
  // caches.
  Build();
  EXPECT_EQ(Colour(Named("真_工作台"), Picture::Normal), QColor(Qt::red));
  EXPECT_EQ(Colour(Named("真_流程按钮1"), Picture::Normal), QColor(Qt::red));
  // Deleting only the workbench cache lets the workbench button pick up yellow, while the flow
  // cache still serves red.
  std::filesystem::remove(vx::WorkbenchPictureCachePath());
  Build();
  EXPECT_EQ(Colour(Named("真_工作台"), Picture::Normal), QColor(Qt::yellow));
  EXPECT_EQ(Colour(Named("真_流程按钮1"), Picture::Normal), QColor(Qt::red));
}

TEST_F(Workbench, WorkbenchClickShowsTheFlowPageOfItsRow) {
  VX_REQUIRE_ENGINE(folder);
  AddStandardRows();
  // The title holds its own id's digits, so the click finds no row.
  AddWorkbenchRow({"103", "门诊103", "Y", "10", "90", "120", "60", "", "", "", "", "12", "", "0",
                   "", "", "", "0", "", ""});
  Build();
  auto* console = vx::FindComponentAs<QTabWidget>(window, "选择夹2");
  QWidget* back = vx::FindComponent(window, "主_返回_超级按钮");
  // The console's current page is stored as conmain in systeminfo.ini.
  auto conmain = [&] {
    return vx::ReadSetting(folder.file("systeminfo.ini"), "erpvexto", "conmain");
  };
  One("102门诊管理")->click();  // hidden, but still routed
  // Row 102's page 11 becomes current, the back and right buttons are shown, and conmain records
  // 11.
  EXPECT_EQ(console->currentIndex(), 11);
  EXPECT_FALSE(back->isHidden());
  EXPECT_FALSE(vx::FindComponent(window, "右_超级按钮")->isHidden());
  EXPECT_EQ(conmain(), "11");
  Named("真_工作台")->click();
  EXPECT_EQ(console->currentIndex(), 2);
  // The click finds no row, so the console returns to page 0, hides the back button and stores 0.
  One("103门诊103")->click();
  EXPECT_EQ(console->currentIndex(), 0);
  EXPECT_TRUE(back->isHidden());
  EXPECT_EQ(conmain(), "0");
  // ButtonTagTitle drops the leading digits and ButtonTagId reads them: 101E2区 splits into 101 and
  // E2区, never a number with an exponent, and a tag without leading digits gives 0.
  EXPECT_EQ(vx::ButtonTagTitle("103门诊103"), "门诊");
  EXPECT_EQ(vx::ButtonTagId("101001住院通知"), 101001);
  EXPECT_EQ(vx::ButtonTagId("101E2区"), 101);
  EXPECT_EQ(vx::ButtonTagTitle("101E2区"), "E2区");
  EXPECT_EQ(vx::ButtonTagId("住院"), 0);
}

TEST_F(Workbench, FlowClickLaunchesTheModuleOfItsButton) {
  VX_REQUIRE_ENGINE(folder);
  const char* fixtures = std::getenv("VX_FIXTURE_MODULE_DIR");
  ASSERT_NE(fixtures, nullptr);
  // The recorder module is copied into the folder, so the launch can load it by the 库文件名 given
  // below.
  std::filesystem::copy_file(std::string(fixtures) + "/recorder_module.so",
                             folder.file("recorder_module.so"));
  const std::string log = folder.file("calls.log");
  ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  AddStandardRows();
  // The launch row ties flow 101002 to module 555, whose system_vextora row names the library, the
  // entry function and the third and fourth arguments.
  Exec("insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values "
       "('住院登记','101002','记录模块','555')");
  Exec("insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],"
       "[第四参数]) values ('记录模块','555','recorder_module.so','记录参数','三','四')");
  Build();
  One("101002住院登记")->click();
  Named("真_流程按钮1")->click();  // no launch row: nothing happens
  // Exactly one call is recorded: the window id, the connection reference text, then 三 and 四.
  EXPECT_EQ(vx::test::RecordedCalls(log),
            "call|" + std::to_string(static_cast<long long>(window->winId())) + "|" +
                vx::ConnectionRefText(db) + "|三|四\n");
  ::unsetenv("VX_FIXTURE_LOG");
}

TEST_F(Workbench, FlowPagesFollowInNumberOrderBeyondPageNine) {
  VX_REQUIRE_ENGINE(folder);
  // Rows on pages 10, 2, 3 and 11; the order must be numeric, since text order would put 10 and 11
  // before 2.
  for (const char* page : {"10", "2", "3", "11"})
    AddWorkbenchRow({"1", "x", "Y", "0", "0", "0", "0", "", "", "", "", page, "", "0", "", "", "",
                     "0", "", ""});
  // Forward (1) from 3 goes to 10 and from 10 to 11; back (0) from 10 goes to 3, and back from 2,
  // the first page, stays at 2.
  EXPECT_EQ(vx::FindAdjacentFlowPage(db, 3, 1), 10);
  EXPECT_EQ(vx::FindAdjacentFlowPage(db, 10, 1), 11);
  EXPECT_EQ(vx::FindAdjacentFlowPage(db, 10, 0), 3);
  EXPECT_EQ(vx::FindAdjacentFlowPage(db, 2, 0), 2);
}

}  // namespace
