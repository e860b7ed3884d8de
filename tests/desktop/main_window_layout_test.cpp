// The main window's layout over window sizes, the visible status line that
// copies the hidden status bar's panels, and the four status texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <memory>

#include "desktop/form_components.h"
#include "desktop/main_window_layout.h"
#include "desktop/status_bar.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "platform/ui/picture_button.h"
#include "platform/ui/status_panels.h"
#include "shared/local_files.h"
#include "shared/settings.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/gui_test_app.h"

namespace {

using vx::ComponentRect;

ComponentRect At(const std::string& name, int w, int h, ComponentRect current) {
  return vx::LaidOutRect(name, w - 780, h - 588, current);
}

// Components as the stored window places them.
const ComponentRect kConsole{226, 74, 550, 438};
const ComponentRect kModules{1, 24, 268, 160};
const ComponentRect kReports{275, 24, 268, 160};
const ComponentRect kReminderBox{0, 233, 218, 178};
const ComponentRect kPlatformBox{0, 0, 546, 226};
const ComponentRect kModuleReportBox{0, 258, 546, 185};
const ComponentRect kBack{672, 466, 60, 24};

struct SizeCase {
  int width, height;
  ComponentRect console, modules, reports, reminderBox, platformBox, moduleReportBox, back;
  int cooperationTreeHeight;
  int panelWidth;
};

TEST(MainWindowLayout, ComponentsFollowTheWindowSize) {
  const SizeCase cases[] = {
      // The design size keeps the stored places.
      {780, 588, kConsole, kModules, kReports, kReminderBox, kPlatformBox, kModuleReportBox,
       kBack, 226, 193},
      // dx 244, dy 180: three quarters 135, a quarter 45, half of dx 122.
      {1024, 768, {226, 74, 794, 618}, {1, 24, 390, 205}, {397, 24, 390, 205},
       {0, 368, 218, 223}, {0, 0, 790, 361}, {0, 393, 790, 230}, {916, 646, 60, 24}, 361, 254},
      // An odd dx and a dy of 3: half of 5 is 2, three quarters of 3 is 2, a quarter 0.
      {785, 591, {226, 74, 555, 441}, {1, 24, 270, 160}, {277, 24, 270, 160},
       {0, 235, 218, 178}, {0, 0, 551, 228}, {0, 260, 551, 185}, {677, 469, 60, 24}, 228, 194},
      // dx 1140, dy 452: panels 285 + 193.5 rounded down.
      {1920, 1040, {226, 74, 1690, 890}, {1, 24, 838, 273}, {845, 24, 838, 273},
       {0, 572, 218, 291}, {0, 0, 1686, 565}, {0, 597, 1686, 298}, {1812, 918, 60, 24}, 565,
       478},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(At("选择夹2", c.width, c.height, kConsole), c.console);
    EXPECT_EQ(At("模块_超级框", c.width, c.height, kModules), c.modules);
    EXPECT_EQ(At("报表_超级框", c.width, c.height, kReports), c.reports);
    EXPECT_EQ(At("图片框4", c.width, c.height, kReminderBox), c.reminderBox);
    EXPECT_EQ(At("平台信息_外形框", c.width, c.height, kPlatformBox), c.platformBox);
    EXPECT_EQ(At("模块报表_图片框", c.width, c.height, kModuleReportBox), c.moduleReportBox);
    EXPECT_EQ(At("主_返回_超级按钮", c.width, c.height, kBack), c.back);
    EXPECT_EQ(At("协作_树型框", c.width, c.height, {0, 0, 218, 226}).height,
              c.cooperationTreeHeight);
    EXPECT_EQ(vx::EqualStatusPanelWidth(c.width - 780, 4), c.panelWidth);
    // The two lists split the module-and-report box without overlapping.
    const ComponentRect modules = At("模块_超级框", c.width, c.height, kModules);
    const ComponentRect reports = At("报表_超级框", c.width, c.height, kReports);
    EXPECT_LE(modules.left + modules.width, reports.left);
  }
}

TEST(MainWindowLayout, UnnamedValuesAndComponentsKeepTheirPlace) {
  const ComponentRect odd{7, 9, 11, 13};
  // Only the width of the top bar follows; left, top and height stay.
  EXPECT_EQ(vx::LaidOutRect("宽顶横条", 100, 50, odd), (ComponentRect{7, 9, 876, 13}));
  // The flow arrows move right but keep their top.
  EXPECT_EQ(vx::LaidOutRect("右_超级按钮", 100, 50, odd), (ComponentRect{838, 9, 11, 13}));
  EXPECT_EQ(vx::LaidOutRect("图片框1", 100, 50, odd), odd);
  // A window smaller than the design size (before its minimum applies)
  // rounds the shares down as well.
  EXPECT_EQ(vx::LaidOutRect("图片框4", -1, -1, kReminderBox), (ComponentRect{0, 232, 218, 177}));
}

TEST(MainWindowLayout, StatusLabelsFollowThePanels) {
  const std::vector<ComponentRect> design = {
      {2, 2, 193, 18}, {195, 2, 193, 18}, {388, 2, 193, 18}, {581, 2, 193, 18}};
  const std::vector<ComponentRect> laid = vx::StatusLabelRects(design, {254, 254, 254, 254});
  EXPECT_EQ(laid, (std::vector<ComponentRect>{
                      {2, 2, 254, 18}, {256, 2, 254, 18}, {510, 2, 254, 18}, {764, 2, 254, 18}}));
  // Fewer panels than labels: the labels without a panel keep their place.
  EXPECT_EQ(vx::StatusLabelRects(design, {300}),
            (std::vector<ComponentRect>{{2, 2, 300, 18}, design[1], design[2], design[3]}));
  // No panels: no width to share (a size change before the panels exist).
  EXPECT_EQ(vx::EqualStatusPanelWidth(244, 0), std::nullopt);
  EXPECT_EQ(vx::EqualStatusPanelWidth(0, 4), 193);
  EXPECT_EQ(vx::EqualStatusPanelWidth(1, 2), 194);
  EXPECT_EQ(vx::DockedStatusBarTop(565), 539);
}

TEST(MainWindowLayout, EveryRuleNamesAStoredComponent) {
  vx::RegisterShellFormComponents();
  std::unique_ptr<QWidget> window(vx::LoadForm("MainWindow"));
  ASSERT_TRUE(window);
  for (const std::string& name : vx::LaidOutComponents())
    EXPECT_TRUE(vx::FindComponent(window.get(), name)) << name;
  EXPECT_EQ(vx::LaidOutComponents().size(), 30u);
}

// The window's own picture buttons come with their pictures, drawn to their
// size; the workbench and flow templates take theirs from the database and
// the arrows from the program.
TEST(MainWindowLook, EveryStoredPictureButtonHasItsPictures) {
  vx::RegisterShellFormComponents();
  std::unique_ptr<QWidget> window(vx::LoadForm("MainWindow"));
  ASSERT_TRUE(window);
  int checked = 0;
  for (auto* button : window->findChildren<vx::PictureButton*>()) {
    const std::string name = button->objectName().toStdString();
    if (name.rfind("真_", 0) == 0) continue;
    SCOPED_TRACE(name);
    ++checked;
    using Picture = vx::PictureButton::Picture;
    for (Picture which : {Picture::Normal, Picture::Hover, Picture::Pressed}) {
      const QPixmap picture = button->picture(which);
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(picture.size(), button->size());
    }
  }
  EXPECT_EQ(checked, 9);
}

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::RegisterShellFormComponents();
    window.reset(qobject_cast<QMainWindow*>(vx::LoadForm("MainWindow")));
    ASSERT_TRUE(window);
    bar = vx::FindComponentAs<QStatusBar>(window.get(), "状态条1");
    ASSERT_TRUE(bar);
    vx::BindMainWindowLayout(window.get());
  }
  // Shown at the size, as the user sees it: the layout runs on the size
  // event and measures the window's outer size, the frame included (the
  // platform draws one here too).
  void ShowAt(int width, int height) {
    window->show();
    QApplication::processEvents();
    const QSize frame = window->frameGeometry().size() - window->size();
    window->resize(width - frame.width(), height - frame.height());
    QApplication::processEvents();
    ASSERT_EQ(window->frameGeometry().size(), QSize(width, height));
  }
  // The visible status line ends at the bottom edge of the components' area.
  void ExpectLineDockedAtTheBottom(int width) {
    const int area = window->centralWidget()->height();
    EXPECT_GT(area, 500);
    EXPECT_EQ(Line()->geometry(), QRect(2, area - 22, width, 22));
  }
  QLabel* Label(int k) {
    return vx::FindComponentAs<QLabel>(window.get(), "状态标签" + std::to_string(k));
  }
  QWidget* Line() { return vx::FindComponent(window.get(), "状态外形框1"); }
  void AddPanels() {
    for (const auto& panel : vx::StatusPanelTexts("示范医院", "db1", "住院收费员", "clerk"))
      vx::AppendStatusPanel(bar, panel.text, panel.width);
  }
  std::unique_ptr<QMainWindow> window;
  QStatusBar* bar = nullptr;
};

TEST_F(StatusLineTest, DesignSizeGivesFourEqualLabelsInPanelOrder) {
  AddPanels();
  ShowAt(780, 588);
  const char* texts[] = {" 企业名称:示范医院", "服务器:db1", "角色策略:住院收费员",
                         "登陆帐号:clerk"};
  int left = 2;
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Label(k)->geometry(), QRect(left, 2, 193, 18));
    EXPECT_EQ(Label(k)->text().toStdString(), texts[k - 1]);
    EXPECT_EQ(vx::StatusPanelWidth(bar, k - 1), 193);
    left += 193;
  }
  ExpectLineDockedAtTheBottom(780);
}

TEST_F(StatusLineTest, LargerWindowWidensPanelsAndMovesTheLineDown) {
  AddPanels();
  ShowAt(1024, 768);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(Label(k)->geometry(), QRect(2 + (k - 1) * 254, 2, 254, 18));
  ExpectLineDockedAtTheBottom(1024);
  EXPECT_EQ(bar->width(), 1024);
  EXPECT_EQ(vx::FindComponent(window.get(), "选择夹2")->geometry(), QRect(226, 74, 794, 618));
  EXPECT_EQ(vx::FindComponent(window.get(), "报表_超级框")->geometry(), QRect(397, 24, 390, 205));
}

TEST_F(StatusLineTest, SizeChangeBeforeThePanelsExistLeavesTheLabels) {
  ShowAt(1024, 768);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(Label(k)->width(), 193);
    EXPECT_TRUE(Label(k)->text().isEmpty());
  }
  // The line itself still follows the bottom and the width.
  ExpectLineDockedAtTheBottom(1024);
}

TEST_F(StatusLineTest, EverySizeChangeLaysTheWindowOutAgain) {
  AddPanels();
  ShowAt(1024, 768);
  ShowAt(800, 600);
  EXPECT_EQ(vx::FindComponent(window.get(), "选择夹2")->size(), QSize(570, 450));
  EXPECT_EQ(Label(2)->geometry(), QRect(2 + 198, 2, 198, 18));
  EXPECT_EQ(Label(4)->text().toStdString(), "登陆帐号:clerk");
  ExpectLineDockedAtTheBottom(800);
}

TEST(StatusTexts, CompanyServerRoleLoginInOrder) {
  const auto panels = vx::StatusPanelTexts("", "", "", "");
  ASSERT_EQ(panels.size(), 4u);
  // Only the company text begins with a blank, even when the values are empty.
  EXPECT_EQ(panels[0].text, " 企业名称:");
  EXPECT_EQ(panels[1].text, "服务器:");
  EXPECT_EQ(panels[2].text, "角色策略:");
  EXPECT_EQ(panels[3].text, "登陆帐号:");
  EXPECT_EQ(panels[0].width, 298);
  EXPECT_EQ(panels[1].width, 168);
  EXPECT_EQ(panels[2].width, 130);
  EXPECT_EQ(panels[3].width, -1);
}

class FillStatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteConnection();
    vx::WriteConnectionFile(std::nullopt, "dbhost.example");
    folder.db();
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < vx::StatusPanelCount(&bar); ++i)
      texts.push_back(vx::StatusPanelText(&bar, i));
    return texts;
  }
  vx::test::TestProgramFolder folder{"status_bar"};
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
  QStatusBar bar;
};

TEST_F(FillStatusBarTest, PanelsComeFromTheDatabaseAndTheLocalFiles) {
  folder.Exec("insert into system_info ([项目],[项目值]) values ('企业名称','示范医院')");
  vx::test::AddAccount(folder, "clerk", "pw", "住院收费员");
  folder.WriteUserInfo("", "clerk", "stale role");
  // Panels left from before are replaced, not added to.
  vx::AppendStatusPanel(&bar, "old", 50);
  vx::AppendStatusPanel(&bar, "older", 60);
  vx::FillStatusBar(folder.db(), &bar);
  vx::FillStatusBar(folder.db(), &bar);
  EXPECT_EQ(Texts(), (std::vector<std::string>{" 企业名称:示范医院", "服务器:dbhost.example",
                                               "角色策略:住院收费员", "登陆帐号:clerk"}));
  EXPECT_EQ(vx::StatusPanelWidth(&bar, 0), 298);
  EXPECT_EQ(vx::StatusPanelWidth(&bar, 3), -1);
  EXPECT_TRUE(port.entries.empty());
}

TEST_F(FillStatusBarTest, BuiltInAdministratorAndMissingCompany) {
  const std::string admin = vx::LoadSecuritySettings().adminLogin;
  folder.WriteUserInfo("", admin, "");
  vx::FillStatusBar(folder.db(), &bar);
  EXPECT_EQ(Texts(), (std::vector<std::string>{" 企业名称:", "服务器:dbhost.example",
                                               "角色策略:管理员", "登陆帐号:" + admin}));
}

}  // namespace
