// The admission notice window: its outpatient lookup, its thirteen columns
// with the amounts rounded, and its status rule (only a notice shown as
// 已处理 is refused; a locked one may be saved again). Runs on the engine
// chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "inpatient/admission_notice_window.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/modal_box.h"

namespace {

constexpr const char* kHeld = "message:您好，数据保存完毕！谢谢！";
constexpr const char* kProcessed = "message:您好，数据处理完毕！谢谢！";

class AdmissionNotice : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    NumberedForm("住院通知", "list_zytz", "ZT");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('挂号','list_gh')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','内科')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','外科')");
    Exec("insert into list_gh ([门诊号],[科室],[病人姓名]) values ('MZ1','外科','李四')");
    Exec("insert into list_gh ([门诊号],[科室],[病人姓名]) values ('MZ2','儿科','小明')");
    InstallWindowStubs();
    RecordPrints();
  }

  std::string Row(const std::string& number, const std::string& column) {
    return Value("select * from list_zytz where [住院通知号]='" + number + "'", column);
  }
  std::string Count() { return Value("select count(*) as n from list_zytz", "n"); }
};

using Messages = std::vector<std::string>;

TEST_F(AdmissionNotice, OutpatientLookupThenHoldStoresTheThirteenColumns) {
  vx::AdmissionNoticeWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("住院通知号"), "ZT2603050001");
  EXPECT_EQ(w.fieldText("状态"), "未处理");
  EXPECT_EQ(w.fieldText("科室"), "内科");  // the dictionary's first item
  EXPECT_EQ(w.fieldText("最低押金"), "0.00");
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/admission_notice_window.png"));

  pick_ = "5|MZ1|李四";
  Click(w, "按钮7");
  EXPECT_EQ(picked_.back(), "挂号");
  EXPECT_EQ(w.fieldText("门诊号"), "MZ1");
  EXPECT_EQ(w.fieldText("科室"), "外科");
  EXPECT_EQ(w.fieldText("病人姓名"), "李四");
  EXPECT_TRUE(TakeMessages().empty());  // no notice yet: a new one is filled in

  w.setFieldText("医生", "赵医生");
  w.setFieldText("通知说明", "需住院观察\n两周");
  w.setFieldText("预计住院费用", "3.456");
  w.setFieldText("最低住院押金", "12.5");
  w.setFieldText("最低押金", "");
  // An amount box takes no letters: typed, they leave it empty.
  w.setFieldText("押金警戒金额", "");
  QTest::keyClicks(w.component("押金警戒金额"), "abc");
  EXPECT_EQ(w.fieldText("押金警戒金额"), "");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kHeld});
  const std::string n = "ZT2603050001";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"状态", "未处理"},        {"通知日期", "2026-3-5"},  {"门诊号", "MZ1"},
      {"科室", "外科"},          {"操作人", "tester"},      {"病人姓名", "李四"},
      {"医生", "赵医生"},        {"通知说明", "需住院观察\n两周"}, {"预计住院费用", "3.46"},
      {"最低住院押金", "12.50"}, {"最低押金", "0.00"},      {"押金警戒金额", "0.00"}};
  for (const auto& [column, value] : expected) EXPECT_EQ(Row(n, column), value) << column;

  // The same registration again: its notice is found and loaded, and a save
  // updates it instead of adding a second one.
  Click(w, "按钮2");
  EXPECT_EQ(w.fieldText("门诊号"), "");
  pick_ = "5|MZ1|李四";
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此门诊挂号已有住院通知业务，谢谢！"});
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("住院通知号"), n);
  EXPECT_EQ(w.fieldText("医生"), "赵医生");
  EXPECT_EQ(w.fieldText("预计住院费用"), "3.46");
  w.setFieldText("医生", "钱医生");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kHeld});
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(Row(n, "医生"), "钱医生");
  EXPECT_EQ(Value("select * from setup_biaodan where [表单名称]='住院通知'", "流水"), "2");
  Click(w, "按钮6");
  EXPECT_EQ(printed_, std::vector<std::string>{"住院通知|" + n});

  // Nothing chosen: the window stays as it was.
  pick_ = "0|||";
  Click(w, "按钮7");
  EXPECT_EQ(w.fieldText("门诊号"), "MZ1");
}

TEST_F(AdmissionNotice, AnOutpatientWithoutANoticeGetsANewOneNotTheNoticeShown) {
  // MZ1's notice is held; MZ2 has none: holding again must store a notice
  // for MZ2 and leave MZ1's as it was.
  vx::AdmissionNoticeWindow w;
  ASSERT_TRUE(w.create());
  pick_ = "5|MZ1|李四";
  Click(w, "按钮7");
  w.setFieldText("医生", "赵医生");
  Click(w, "按钮4");
  const std::string first = w.fieldText("住院通知号");
  TakeMessages();

  pick_ = "6|MZ2|小明";
  Click(w, "按钮7");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("住院通知号"), "ZT2603050002");
  EXPECT_EQ(w.fieldText("状态"), "未处理");
  EXPECT_EQ(w.fieldText("门诊号"), "MZ2");
  EXPECT_EQ(w.fieldText("科室"), "儿科");
  EXPECT_EQ(w.fieldText("病人姓名"), "小明");
  EXPECT_EQ(w.fieldText("医生"), "");
  FreeNumberLocks();
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kHeld});
  EXPECT_EQ(Count(), "2");
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"门诊号", "MZ1"}, {"病人姓名", "李四"}, {"科室", "外科"}, {"医生", "赵医生"}};
  for (const auto& [column, value] : kept) EXPECT_EQ(Row(first, column), value) << column;
  EXPECT_EQ(Row("ZT2603050002", "门诊号"), "MZ2");
}

TEST_F(AdmissionNotice, OnlyANoticeShownAsProcessedIsRefused) {
  Exec("insert into list_zytz ([住院通知号],[状态],[门诊号],[科室],[病人姓名]) values "
       "('ZT0009','已锁定','MZ2','儿科','小明')");
  const std::string id = Value("select * from list_zytz where [住院通知号]='ZT0009'", "ID");
  vx::AdmissionNoticeWindow w;
  ASSERT_TRUE(w.create());
  pick_ = id + "|ZT0009|";
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("状态"), "已锁定");
  EXPECT_EQ(w.fieldText("科室"), "儿科");  // shown although it is no item of the list
  Click(w, "按钮4");  // a locked notice may be held again
  EXPECT_EQ(TakeMessages(), Messages{kHeld});
  EXPECT_EQ(Row("ZT0009", "状态"), "未处理");
  EXPECT_EQ(Row("ZT0009", "科室"), "儿科");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kProcessed});
  EXPECT_EQ(Row("ZT0009", "状态"), "已处理");
  // 处理 reset the window: printing is refused.
  Click(w, "按钮6");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，此住院通知业务未保存或未处理！不能打印，谢谢！"});

  // Shown as 已处理: refused before anything else, and the notice stays.
  Click(w, "按钮3");
  for (const char* button : {"按钮4", "按钮5"}) {
    Click(w, button);
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院通知已处理不能重复处理！谢谢！"});
    EXPECT_EQ(w.fieldText("住院通知号"), "ZT0009");
    EXPECT_TRUE(vx::FindComponent(w.window(), button)->isEnabled());
  }
  EXPECT_EQ(Row("ZT0009", "状态"), "已处理");
}

TEST_F(AdmissionNotice, PrintsAHeldNoticeThroughTheFormPrinterModule) {
  // The program folder holds the printer; with no host connection handed to
  // the library it reads the notice on a connection of its own.
  std::filesystem::copy_file(std::string(std::getenv("VX_BIN_DIR")) + "/formprint.so",
                             folder_.file("formprint.so"));
  vx::SetFormPrinter(nullptr);
  vx::AdmissionNoticeWindow w;
  ASSERT_TRUE(w.create());
  w.setFieldText("门诊号", "MZ1");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kHeld});
  // The printer says where the file went.
  QString told;
  vx::testing::WhenBoxShows([&](QMessageBox* box) {
    told = box->text();
    box->accept();
  });
  Click(w, "按钮6");
  const std::string pdf = folder_.file("print/住院通知_ZT2603050001.pdf");
  EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf;
  EXPECT_TRUE(told.contains(QString::fromStdString(pdf))) << told.toStdString();
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(AdmissionNotice, DepartmentListEditorIsForAdministratorsOnly) {
  vx::AdmissionNoticeWindow w;
  ASSERT_TRUE(w.create());
  w.setFieldText("科室", "外科");
  Click(w, "按钮8");  // "+" beside 科室
  EXPECT_EQ(TakeMessages(), Messages{"message:只有管理员角色才能设置此项目！"});
  EXPECT_EQ(w.fieldText("科室"), "外科");
}

TEST_F(AdmissionNotice, RequiredFieldsButNotTheDepartment) {
  Exec("delete from setup_sz");
  vx::AdmissionNoticeWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("科室"), "");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，门诊号不能为空，请重新核对！谢谢！"});
  w.setFieldText("门诊号", "MZ7");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kHeld});
  EXPECT_EQ(Row("ZT2603050001", "科室"), "");
  EXPECT_EQ(Row("ZT2603050001", "门诊号"), "MZ7");
}

}  // namespace
