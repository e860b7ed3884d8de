// The reminder viewer and pop-up of the suite, loaded from the build's
// program folder and called as the desktop calls them, on the test folder's
// connection. The pop-up is typed at through the keyboard's focus, as a user
// types while it comes up over the window in use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "platform/module/module_call.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/modal_box.h"

namespace {

class ReminderModules : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteConnection();
    folder.WriteUserInfo("", "zhang", "护士");
    folder.Exec("insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒日期]) values "
                "('1','交班会','三楼会议室','住院部','2000-1-1'),('2','明年','','','2999-1-1'),"
                "('3','已读','','','2000-1-1'),('4','别人的','','','2000-1-1')");
    folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values "
                "('1','zhang',''),('2','zhang',''),('3','zhang','Y'),('4','li','')");
  }
  std::string Receipts() {
    std::string out;
    for (const char* n : {"1", "2", "3"})
      out += vx::test::Reached(vx::SelectField(folder.db(), "list_tx_js", "接收状态",
                             std::string("[提醒编号]='") + n + "' and [提醒用户]='zhang'")) + ",";
    return out;
  }
  int Call(const char* library, const char* function, intptr_t first, const std::string& ref) {
    return vx::CallModuleFunction(std::getenv("VX_BIN_DIR"), library, function, first, ref, "",
                                  "");
  }
  int CallPopUp() { return Call("alertpop.so", "提醒实时弹窗", reinterpret_cast<intptr_t>(&folder.db()), ""); }
  // The pop-ups on screen.
  static int ShownPopUps() {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      shown += w->objectName() == QStringLiteral("提醒弹窗") && w->isVisible();
    return shown;
  }
  // The pop-up on screen, once it is. It deletes itself once closed: tests
  // hold it through a QPointer.
  static QDialog* PopUp() {
    QDialog* shown = nullptr;
    vx::testing::ProcessEventsUntil([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("提醒弹窗") && w->isVisible()) shown = qobject_cast<QDialog*>(w);
      return shown != nullptr;
    });
    return shown;
  }

  vx::test::TestProgramFolder folder{"reminder_modules"};
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
};

TEST_F(ReminderModules, ViewerListsTheUsersRemindersAndMarksThemRead) {
  int rows = -1;
  std::string status;
  QTimer::singleShot(0, [&] {
    QWidget* viewer = QApplication::activeModalWidget();
    ASSERT_NE(viewer, nullptr);
    auto* table = viewer->findChild<QTableWidget*>("提醒列表");
    rows = table->rowCount();
    table->setCurrentCell(0, 0);
    viewer->findChild<QPushButton*>("已读_按钮")->click();
    status = table->item(0, 3)->text().toStdString();
    viewer->findChild<QPushButton*>("关闭_按钮")->click();
  });
  EXPECT_EQ(Call("notelist.so", "提醒查看", 0, vx::ConnectionRefText(folder.db())), 1);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(status, "已读");
  EXPECT_EQ(Receipts(), "Y,,Y,");
}

TEST_F(ReminderModules, PopUpShowsOnlyDueRemindersAndNeedsADatabaseReference) {
  // The call returns with the pop-up on screen.
  EXPECT_EQ(CallPopUp(), 1);
  const QPointer<QDialog> popUp = PopUp();
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->findChild<QListWidget*>("提醒列表")->count(), 1);
  popUp->findChild<QPushButton*>("全部已读_按钮")->click();
  EXPECT_TRUE(!popUp || !popUp->isVisible());
  EXPECT_EQ(Receipts(), "Y,,Y,");

  // Nothing due any more, or no database reference: no window at all.
  EXPECT_EQ(Call("alertpop.so", "提醒实时弹窗", reinterpret_cast<intptr_t>(&folder.db()), ""), 0);
  int notADatabase = 0;
  EXPECT_EQ(Call("alertpop.so", "提醒实时弹窗", reinterpret_cast<intptr_t>(&notADatabase), ""), 0);
  // An aligned address that no mapping holds: refused, nothing read there.
  EXPECT_EQ(Call("alertpop.so", "提醒实时弹窗", 4096, ""), 0);
  QApplication::processEvents();
  EXPECT_EQ(ShownPopUps(), 0);
}

// The pop-up comes up over the window the user types in without taking the
// keyboard: what is typed goes on into that window, an Alt key meant for it
// too. Clicked into, Enter, Esc and Space on the pop-up close it as "知道了",
// on its list as on the button, and leave the reminders unread; "全部已读" by
// its mnemonic marks them read.
TEST_F(ReminderModules, KeysNeverMarkRemindersReadByChance) {
  QDialog window;
  window.setObjectName("住院登记");
  auto* patient = new QLineEdit(&window);
  patient->setObjectName("住院号");
  int entered = 0;
  QObject::connect(patient, &QLineEdit::returnPressed, [&] { ++entered; });
  window.show();
  // The click puts the pop-up's focus on its list; `focus` moves it on.
  const struct {
    const char* what;
    const char* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* receipts;
  } cases[] = {{"Enter", nullptr, Qt::Key_Return, Qt::NoModifier, ",,Y,"},
               {"keypad Enter", nullptr, Qt::Key_Enter, Qt::NoModifier, ",,Y,"},
               {"Esc", nullptr, Qt::Key_Escape, Qt::NoModifier, ",,Y,"},
               {"Space on its list", nullptr, Qt::Key_Space, Qt::NoModifier, ",,Y,"},
               {"Space on 知道了", "知道了_按钮", Qt::Key_Space, Qt::NoModifier, ",,Y,"},
               {"全部已读 by its mnemonic", nullptr, Qt::Key_A, Qt::AltModifier, "Y,,Y,"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Exec("update list_tx_js set [接收状态]='' where [提醒编号]='1'");
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    patient->clear();
    patient->setFocus();
    entered = 0;
    EXPECT_EQ(CallPopUp(), 1);
    const QPointer<QDialog> popUp = PopUp();
    ASSERT_NE(popUp, nullptr);
    // Shown and painted, and the window in use active with its focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popUp));
    ASSERT_TRUE(vx::testing::ProcessEventsUntil([&] { return QApplication::activeWindow() == &window; }));
    ASSERT_EQ(QApplication::focusWidget(), patient);
    vx::testing::TypeTextIntoFocus(QStringLiteral("ZY1"));
    vx::testing::TypeIntoFocus(Qt::Key_Return);
    vx::testing::TypeIntoFocus(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(patient->text().toStdString(), "ZY1a");
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(popUp->isVisible());
    EXPECT_EQ(Receipts(), ",,Y,");

    // The user clicks into the pop-up, and the window system makes it the
    // active window: it takes the keyboard.
    QTest::mouseClick(popUp->findChild<QListWidget*>("提醒列表")->viewport(), Qt::LeftButton);
    popUp->windowHandle()->requestActivate();
    ASSERT_TRUE(vx::testing::ProcessEventsUntil([&] { return QApplication::activeWindow() == popUp; }));
    ASSERT_EQ(QApplication::focusWidget(), popUp->findChild<QListWidget*>("提醒列表"));
    if (c.focus) popUp->findChild<QWidget*>(c.focus)->setFocus();
    if (c.modifiers & Qt::AltModifier)
      EXPECT_TRUE(vx::testing::PressMnemonic(c.key));
    else
      vx::testing::TypeIntoFocus(c.key, c.modifiers);
    // Closed by the key itself, at once: the pop-up's own timer closes it
    // too, later.
    EXPECT_TRUE(!popUp || !popUp->isVisible());
    if (popUp && popUp->isVisible()) popUp->reject();
    EXPECT_EQ(Receipts(), c.receipts);
  }
}

// The pop-up outlives the call and the window it came up over; the caller's
// reference is valid only during the call, so "全部已读" marks through a
// connection of the pop-up's own: when that cannot be opened, the click says
// that the database cannot be reached, marks nothing and the pop-up stays.
// While it shows, a call brings no second one.
TEST_F(ReminderModules, ThePopUpOutlivesTheCallAndMarksOnAConnectionOfItsOwn) {
  QDialog window;
  int result = -1;
  QTimer::singleShot(0, [&] {
    // Called from inside the window's own loop, as a timer of the program
    // does, with a reference that ends after the call.
    auto caller = std::make_unique<vx::DatabaseRef>();
    ASSERT_EQ(vx::ConnectDatabase(*caller), 1);
    result = Call("alertpop.so", "提醒实时弹窗", reinterpret_cast<intptr_t>(caller.get()), "");
    caller.reset();
    window.reject();
  });
  window.exec();
  EXPECT_EQ(result, 1);
  const QPointer<QDialog> popUp = PopUp();
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(CallPopUp(), 1);
  EXPECT_EQ(ShownPopUps(), 1);

  folder.WriteBrokenConnection();
  QString told;
  vx::testing::WhenBoxShows([&told](QMessageBox* box) {
    told = box->text();
    box->accept();
  });
  popUp->findChild<QPushButton*>("全部已读_按钮")->click();
  EXPECT_EQ(told.toStdString(), vx::kDatabaseUnreachableText);
  EXPECT_EQ(Receipts(), ",,Y,");
  EXPECT_TRUE(popUp->isVisible());

  folder.WriteConnection();
  popUp->findChild<QPushButton*>("全部已读_按钮")->click();
  EXPECT_EQ(Receipts(), "Y,,Y,");
  EXPECT_TRUE(!popUp || !popUp->isVisible());
}

// Over a modal window (a business window, a question) the pop-up still
// takes the user's click: "全部已读" clicked on screen marks the reminders,
// whether the pop-up came up over that window or the window was opened while
// it showed.
TEST_F(ReminderModules, ThePopUpTakesClicksOverAModalWindow) {
  for (const bool calledFromTheWindow : {true, false}) {
    SCOPED_TRACE(calledFromTheWindow ? "called over the window" : "the window opened over it");
    folder.Exec("update list_tx_js set [接收状态]='' where [提醒编号]='1'");
    if (!calledFromTheWindow) EXPECT_EQ(CallPopUp(), 1);
    QDialog window;
    QTimer::singleShot(0, [&] {
      if (calledFromTheWindow) EXPECT_EQ(CallPopUp(), 1);
      const QPointer<QDialog> popUp = PopUp();
      ASSERT_NE(popUp, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(popUp));
      // Through the window system, where a blocked window's clicks are dropped.
      auto* markAll = popUp->findChild<QPushButton*>("全部已读_按钮");
      const QPoint at = markAll->mapTo(popUp, markAll->rect().center());
      QTest::mouseClick(popUp->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
      vx::testing::ProcessEventsUntil([&] { return !popUp || !popUp->isVisible(); });
      if (popUp && popUp->isVisible()) popUp->reject();
      window.reject();
    });
    window.exec();
    EXPECT_EQ(Receipts(), "Y,,Y,");
  }
}

}  // namespace
