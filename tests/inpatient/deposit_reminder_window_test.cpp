// The deposit dunning window: the lookup's five figures and the demanded
// amount, the demand stored with its deadline and no money moved, the
// opened demand's current bed and deducted total, and the refusals. Runs on
// the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <cstdlib>

#include "inpatient/deposit_reminder_window.h"
#include "inpatient/object_picker_window.h"
#include "platform/ui/date_box.h"
#include "tests/inpatient/deposit_windows_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

using vx::test::Messages;

// This is the message expected after every successful hold or process in the dunning window.
constexpr const char* kDone = "message:您好，数据处理完毕！谢谢！";
// This is shown when hold or process is tried on a demand that is already 已处理.
constexpr const char* kRepeat = "message:您好，此业务已处理，不能重复处理！谢谢！";

class DepositReminder : public vx::test::DepositWindows {
 protected:
  // Sends a Return key press straight to the named component, running the same Enter handling a
  // user's key would, without needing focus.
  void PressEnter(vx::BusinessWindow& w, const char* field) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w.component(field), &press);
  }
  // Reads one column of the demand whose 押金催费号 equals the given number.
  std::string Row(const std::string& number, const std::string& column) {
    return Value("select * from list_yjcf where [押金催费号]='" + number + "'", column);
  }
};

TEST_F(DepositReminder, PresetPatientShowsTheFiguresAndTheDemandIsStoredWithItsDeadline) {
  // Received 3000, of which 1000 deducted by a settlement; charges 4200 in
  // every state.
  Ledger("ZY1", "2000", "0");
  Ledger("ZY1", "1000", "0");
  Ledger("ZY1", "0", "1000");
  Charge("ZY1", "1000", "清");
  Charge("ZY1", "3000", "记");
  Charge("ZY1", "200", "结");
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositReminderWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_TRUE(TakeMessages().empty());
  // 催缴金额 1200.00 is the 4200 of charges less the 3000 received. The 1000 deducted, shown in 编辑框1,
  // does not enter it, and 最低押金 2000 comes from notice ZT1.
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"押金催费号", "YC2603050001"}, {"状态", "未处理"},        {"住院号", "ZY1"},
      {"科室", "外科"},               {"病人姓名", "张三"},      {"病床编号", "B12"},
      {"病床名称", "十二床"},         {"押金总额", "3000.00"},   {"编辑框1", "1000.00"},
      {"住院费用总额", "4200.00"},    {"最低押金", "2000.00"},   {"催缴金额", "1200.00"}};
  for (const auto& [field, value] : shown) EXPECT_EQ(w.fieldText(field), value) << field;
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/deposit_reminder_window.png"));

  auto* deadline = qobject_cast<vx::DateBox*>(w.component("限缴日期"));
  ASSERT_NE(deadline, nullptr);
  // The deadline is set on the DateBox itself. It is stored as the text 2026-3-12.
  deadline->setValue(QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
  // A typed demand replaces the computed 1200. Holding stores it and shows it as 2000.00.
  w.setFieldText("催缴金额", "2000");
  w.setFieldText("备注", "请三日内缴清");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  const std::string n = "YC2603050001";
  EXPECT_EQ(Row(n, "状态"), "未处理");
  EXPECT_EQ(w.fieldText("催缴金额"), "2000.00");
  // 按钮5 processes the held demand in place, so list_yjcf still has a single row.
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count("list_yjcf"), "1");
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"状态", "已处理"},      {"催费日期", "2026-3-5"},    {"限缴日期", "2026-3-12"},
      {"科室", "外科"},        {"住院号", "ZY1"},           {"病人姓名", "张三"},
      {"备注", "请三日内缴清"}, {"住院费用总额", "4200.00"}, {"催缴金额", "2000.00"},
      {"押金总额", "3000.00"}, {"最低押金", "2000.00"}};
  for (const auto& [column, value] : stored) EXPECT_EQ(Row(n, column), value) << column;
  // A demand moves no money.
  EXPECT_EQ(Count("jcb_zy_yj"), "3");
  // Reset after 处理: a new document, the deducted total back to 0.00.
  EXPECT_EQ(w.fieldText("住院号"), "");
  EXPECT_EQ(w.fieldText("病床编号"), "");
  EXPECT_EQ(w.fieldText("编辑框1"), "0.00");
  EXPECT_EQ(w.fieldText("押金催费号"), "YC2603050002");

  // Opened again: the amounts as stored, the bed and the deducted total as
  // they are now; a processed demand cannot be saved again.
  Ledger("ZY1", "0", "500");
  pick_ = Row(n, "ID") + "|" + n + "|";
  Click(w, "按钮3");
  EXPECT_EQ(picked_.back(), "押金催费");
  EXPECT_EQ(w.fieldText("催缴金额"), "2000.00");
  EXPECT_EQ(w.fieldText("病床名称"), "十二床");
  EXPECT_EQ(w.fieldText("编辑框1"), "1500.00");
  Click(w, "按钮6");
  EXPECT_EQ(printed_, std::vector<std::string>{"押金催费|" + n});
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kRepeat});
  EXPECT_EQ(w.fieldText("押金催费号"), n);  // holding never resets
}

TEST_F(DepositReminder, DepositAboveTheChargesGivesANegativeDemand) {
  Ledger("ZY1", "500", "0");
  vx::DepositReminderWindow w;
  ASSERT_TRUE(w.create());
  // With no preset patient, create leaves the window empty.
  EXPECT_EQ(w.fieldText("住院号"), "");
  w.setFieldText("住院号", "ZY1");
  PressEnter(w, "住院号");
  EXPECT_EQ(w.fieldText("住院费用总额"), "0.00");
  // The deposit exceeds the charges, so the demand is 0 - 500 = -500.00 rather than being held at
  // zero.
  EXPECT_EQ(w.fieldText("催缴金额"), "-500.00");
}

TEST_F(DepositReminder, OpenedDemandOfALockedRegistrationShowsNoBed) {
  Exec("insert into list_yjcf ([押金催费号],[状态],[催费日期],[限缴日期],[科室],[住院号],"
       "[病人姓名],[住院费用总额],[催缴金额],[押金总额],[最低押金]) values "
       "('YC0007','未处理','2026-1-2','2026-1-9','内科','ZY3','王五','10.00','7.00','3.00','0.00')");
  Ledger("ZY3", "0", "4");
  vx::DepositReminderWindow w;
  ASSERT_TRUE(w.create());
  pick_ = Value("select * from list_yjcf where [押金催费号]='YC0007'", "ID") + "|YC0007|";
  Click(w, "按钮3");
  // Opening a stored demand sets documentStored to 1.
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("住院号"), "ZY3");
  EXPECT_EQ(w.fieldText("催缴金额"), "7.00");
  // ZY3's registration is locked, so its bed is not shown.
  EXPECT_EQ(w.fieldText("病床编号"), "");
  // 4.00 comes from the current ledger, not from any stored amount of the demand.
  EXPECT_EQ(w.fieldText("编辑框1"), "4.00");
  // The deadline stored as 2026-1-9 is shown as full date-time text.
  EXPECT_EQ(w.fieldText("限缴日期"), "2026-01-09 00:00:00");
}

TEST_F(DepositReminder, RefusalsAndTheRegistrationGate) {
  vx::DepositReminderWindow w;
  ASSERT_TRUE(w.create());
  // On an empty window, process is refused at 住院号 first.
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号不能为空，请重新核对！谢谢！"});
  Click(w, "按钮6");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此业务未保存或未处理，不能打印！谢谢！"});
  // The picker returns ZY3, whose registration is 已锁定, so the gate refuses it and the field stays
  // empty.
  pick_ = "3|ZY3|王五";
  Click(w, "按钮7");
  EXPECT_EQ(picked_.back(), "住院登记");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院号未处理或已锁定！谢谢！"});
  EXPECT_EQ(w.fieldText("住院号"), "");

  // The number is tested before 住院号.
  Exec("delete from setup_biaodan where [表单名称]='押金催费'");
  // 按钮2 starts a new document. With the form row deleted, it gets no number.
  Click(w, "按钮2");
  EXPECT_EQ(w.fieldText("押金催费号"), "");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{"message:押金催费号不能为空，请核对！谢谢！"});
}

TEST_F(DepositReminder, EnterInTheBedFieldLooksTheBedUp) {
  Exec("insert into system_dx ([对象名称],[数据表]) values ('病床','dx_bc')");
  Exec("insert into system_dx_zd ([对象名称],[字段名称]) values ('病床','病床编号')");
  Exec("insert into system_dx_zd ([对象名称],[字段名称]) values ('病床','病床名称')");
  Exec("insert into dx_bc ([病床编号],[病床名称],[状态]) values ('WK201','外科201床','空置状态')");
  vx::DepositReminderWindow w;
  ASSERT_TRUE(w.create());
  w.setFieldText("病床编号", "WK201");
  PressEnter(w, "病床编号");
  EXPECT_EQ(w.fieldText("病床名称"), "外科201床");
  w.setFieldText("病床编号", "NOPE");
  PressEnter(w, "病床编号");
  // An unknown bed shows the no-such-bed text once through port_ and clears 病床编号.
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].text, vx::kNoSuchBedText);
  EXPECT_EQ(w.fieldText("病床编号"), "");
}

}  // namespace
