// Every window walked by keyboard as a user does: Tab from the field that has
// the focus when the window opens, through every field, and back round to
// it; Shift+Tab the same way backwards. A multi-line box is one stop of the
// walk (Tab types no tab into it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "inpatient/admission_notice_window.h"
#include "inpatient/admission_registration_window.h"
#include "inpatient/bed_transfer_window.h"
#include "inpatient/charge_audit_window.h"
#include "inpatient/deposit_collection_window.h"
#include "inpatient/deposit_refund_window.h"
#include "inpatient/deposit_reminder_window.h"
#include "inpatient/discharge_notice_window.h"
#include "inpatient/discharge_registration_window.h"
#include "inpatient/inpatient_lock_window.h"
#include "inpatient/inpatient_unlock_window.h"
#include "inpatient/settlement_window.h"
#include "shared/message_dialog.h"
#include "platform/ui/date_box.h"
#include "platform/ui/list_view.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"

namespace {

using vx::testing::FocusNames;
using vx::testing::FocusWalk;

// Shows `window` active, walks it both ways and checks the walks; the fields
// Tab reached go to `reached`.
void WalkBothWays(QWidget* window, std::string* reached = nullptr) {
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(QApplication::focusWidget()) << "nothing takes the keyboard";

  std::map<QPlainTextEdit*, QString> texts;
  for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) texts[box] = box->toPlainText();

  const std::vector<QWidget*> forward = FocusWalk(true);
  ASSERT_FALSE(forward.empty()) << "Tab never came back round; it stays at " << FocusNames(FocusWalk(true, 30));
  for (const auto& [box, text] : texts) {
    if (box->isVisibleTo(window) && box->isEnabled()) {
      EXPECT_NE(std::find(forward.begin(), forward.end(), box), forward.end())
          << box->objectName().toStdString() << " is not reached by Tab: " << FocusNames(forward);
    }
    EXPECT_EQ(box->toPlainText(), text) << box->objectName().toStdString();
  }
  std::vector<QWidget*> backward = FocusWalk(false);
  ASSERT_FALSE(backward.empty()) << "Shift+Tab never came back round";
  std::reverse(backward.begin() + 1, backward.end());
  EXPECT_EQ(FocusNames(backward), FocusNames(forward));
  if (reached) *reached = FocusNames(forward);
  window->hide();
}

class TabOrder : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    InstallWindowStubs();
    RecordPrints();
  }
};

template <class Window>
std::function<void()> WalkOf() {
  return [] {
    Window w;
    ASSERT_TRUE(w.create());
    WalkBothWays(w.window());
  };
}

TEST_F(TabOrder, EveryBusinessWindowIsWalkedRoundBothWays) {
  const std::pair<const char*, std::function<void()>> windows[] = {
      {"AdmissionNotice", WalkOf<vx::AdmissionNoticeWindow>()},
      {"AdmissionRegistration", WalkOf<vx::AdmissionRegistrationWindow>()},
      {"BedTransfer", WalkOf<vx::BedTransferWindow>()},
      {"ChargeAudit", WalkOf<vx::InpatientChargeAuditWindow>()},
      {"DepositCollection", WalkOf<vx::DepositCollectionWindow>()},
      {"DepositRefund", WalkOf<vx::DepositRefundWindow>()},
      {"DepositReminder", WalkOf<vx::DepositReminderWindow>()},
      {"DischargeNotice", WalkOf<vx::DischargeNoticeWindow>()},
      {"DischargeRegistration", WalkOf<vx::DischargeRegistrationWindow>()},
      {"InpatientLock", WalkOf<vx::InpatientLockWindow>()},
      {"InpatientUnlock", WalkOf<vx::InpatientUnlockWindow>()},
      {"Settlement", WalkOf<vx::SettlementWindow>()},
  };
  for (const auto& [name, walk] : windows) {
    SCOPED_TRACE(name);
    walk();
  }
}

// The keys a user types into a window that has just opened go into the
// field a user fills first, and so do those after 新建 (by its mnemonic);
// from there a date box is one Tab stop.
template <class Window>
std::function<void()> FirstFieldOf(const char* first) {
  return [first] {
    Window w;
    ASSERT_TRUE(w.create());
    QWidget* window = w.window();
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the window opens with no focus";
    EXPECT_EQ(focus->objectName().toStdString(), first);
    ASSERT_TRUE(vx::testing::TypeTextIntoFocus(QStringLiteral("M0001")));
    EXPECT_EQ(w.fieldText(first), "M0001");

    // Each date box on the walk once, whatever its parts.
    const std::vector<QWidget*> walk = FocusWalk(true);
    ASSERT_FALSE(walk.empty());
    for (vx::DateBox* date : window->findChildren<vx::DateBox*>()) {
      if (!date->isVisibleTo(window) || !date->isEnabled()) continue;
      EXPECT_EQ(std::count(walk.begin(), walk.end(), date), 1)
          << date->objectName().toStdString() << ": " << FocusNames(walk);
    }

    // Away from the first field, then 新建 by its mnemonic: a new document,
    // typed into from its first field again.
    for (int i = 0; i < 4; ++i) vx::testing::TypeIntoFocus(Qt::Key_Tab);
    ASSERT_TRUE(vx::testing::PressMnemonic(Qt::Key_N));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), first);
    EXPECT_EQ(w.fieldText(first), "");
    window->hide();
  };
}

TEST_F(TabOrder, EveryBusinessWindowOpensWithTheKeyboardInItsFirstField) {
  const std::pair<const char*, std::function<void()>> windows[] = {
      {"AdmissionNotice", FirstFieldOf<vx::AdmissionNoticeWindow>("门诊号")},
      {"AdmissionRegistration", FirstFieldOf<vx::AdmissionRegistrationWindow>("门诊号")},
      {"BedTransfer", FirstFieldOf<vx::BedTransferWindow>("住院号")},
      {"ChargeAudit", FirstFieldOf<vx::InpatientChargeAuditWindow>("住院号")},
      {"DepositCollection", FirstFieldOf<vx::DepositCollectionWindow>("住院号")},
      {"DepositRefund", FirstFieldOf<vx::DepositRefundWindow>("住院号")},
      {"DepositReminder", FirstFieldOf<vx::DepositReminderWindow>("住院号")},
      {"DischargeNotice", FirstFieldOf<vx::DischargeNoticeWindow>("住院号")},
      {"DischargeRegistration", FirstFieldOf<vx::DischargeRegistrationWindow>("住院号")},
      {"InpatientLock", FirstFieldOf<vx::InpatientLockWindow>("住院号")},
      {"InpatientUnlock", FirstFieldOf<vx::InpatientUnlockWindow>("住院号")},
      {"Settlement", FirstFieldOf<vx::SettlementWindow>("住院号")},
  };
  for (const auto& [name, check] : windows) {
    SCOPED_TRACE(name);
    check();
  }
}

TEST_F(TabOrder, MessageDialogIsWalkedRoundWithItsDetailsFoldedInAndOut) {
  vx::MessageDialog dialog("系统在执行存储中遇到了一个问题导致无法继续，请联系相关技术人员。",
                           "insert into list_zytz values ('x')");
  ASSERT_TRUE(dialog.window());
  WalkBothWays(dialog.window());
  dialog.toggleDetails();
  WalkBothWays(dialog.window());
}

// A list with rows is one stop as well: the arrow keys move within it.
TEST(TabOrderOfAList, AListWithRowsIsOneStop) {
  std::string error;
  std::unique_ptr<QWidget> window(vx::LoadFormFromBytes(R"(<ui version="4.0">
   <widget class="QDialog" name="窗口">
    <widget class="QLineEdit" name="住院号"/>
    <widget class="VxListView" name="清单框">
     <column><property name="text"><string>收费项目</string></property></column>
    </widget>
    <widget class="QPlainTextEdit" name="备注"/>
   </widget></ui>)", nullptr, &error));
  ASSERT_TRUE(window) << error;
  auto* list = vx::FindComponentAs<vx::ListView>(window.get(), "清单框");
  ASSERT_TRUE(list);
  for (const char* item : {"床位费", "护理费", "药费"}) list->setCell(list->appendRow(item), 0, item);
  vx::FindComponent(window.get(), "住院号")->setFocus();
  std::string reached;
  WalkBothWays(window.get(), &reached);
  EXPECT_EQ(reached, "住院号 清单框 备注 ");
}

}  // namespace
