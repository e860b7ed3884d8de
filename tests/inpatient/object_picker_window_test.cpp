// The object picker window on the engine chosen by VX_TEST_ENGINE: beds found
// by Enter in a bed field, exactly first and then as a part, hostile texts
// that must match only themselves, and the handlers bound by window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "inpatient/module_globals.h"
#include "inpatient/object_picker_window.h"
#include "inpatient/picker_handlers.h"
#include "inpatient/pickers.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/sql_operations.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/stderr_message_port.h"
#include "tests/support/test_engine.h"

namespace {

// A Designer form with only the 住院号 field and the old and new bed number and name fields and no
// buttons, so the bed-transfer handlers can bind just to those three Enter keys.
const char kForm[] = R"(<ui version="4.0"><widget class="QWidget" name="w">
  <widget class="QLineEdit" name="住院号"/>
  <widget class="QLineEdit" name="原病床编号"/><widget class="QLineEdit" name="原病床名称"/>
  <widget class="QLineEdit" name="现病床编号"/><widget class="QLineEdit" name="现病床名称"/>
 </widget></ui>)";

class ObjectPicker : public ::testing::Test {
 protected:
  // Every test starts connected to the engine's database, with 病床 registered on dx_bc, its search
  // columns listed, and nine beds to search.
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    // ConnectDatabase answers 1 on success; on anything else the test stops and shows the
    // connection's last message.
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
    Exec("insert into system_dx ([对象名称],[数据表]) values ('病床','dx_bc')");
    // 单价 and 启用日期 are no columns of the bed table: were they searched,
    // every statement would fail.
    Exec("insert into system_dx_zd ([对象名称],[字段名称]) values ('病床','病床编号'),"
         "('病床','单价'),('病床','病床名称'),('病床','启用日期'),('员工','员工编号')");
    // The NK beds go in out of order (103 before 101), so any ordering in the picker comes from
    // the search. The last four numbers carry %, _, a quote (O''B1 is stored as O'B1) and !, which
    // a LIKE search could read as wildcards, quotes or an escape character.
    Exec("insert into dx_bc ([病床编号],[病床名称],[状态]) values "
         "('NK103','内科103床','空置状态'),('NK101','内科101床','使用状态'),"
         "('NK102','内科102床','空置状态'),('WK201','外科201床','空置状态'),"
         "('A%1','百分床','空置状态'),('A_1','横线床','空置状态'),('AB1','普通床','空置状态'),"
         "('O''B1','引号床','空置状态'),('X!1','叹号床','空置状态')");
    // Both fields start non-empty so a test can tell a field that was emptied from one that was
    // left alone: a failed search empties the number but keeps "placeholder name".
    bed_.setText("placeholder");
    name_.setText("placeholder name");
  }
  void Exec(const std::string& sql) { ASSERT_TRUE(vx::RunStatement(db_, sql).ok) << sql; }
  // The row ID as text, used to build the expected "ID|number|name" pick result.
  std::string BedId(const std::string& number) {
    return vx::test::Reached(vx::SelectFieldByKey(db_, "dx_bc", "ID", "病床编号", number));
  }
  // Runs `act` on the picker if it shows; false when no window was shown.
  bool WhenPickerShows(std::function<void(QDialog*)> act) {
    // The zero-delay timer is queued before the call that may open the picker. It fires inside the
    // picker's modal event loop, where the active modal widget is the picker. If no picker opens,
    // it fires later with no modal widget and leaves shown_ false. A single shot covers one
    // search, so it is set again before each Enter.
    shown_ = false;
    QTimer::singleShot(0, [this, act] {
      auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!w) return;
      shown_ = true;
      act(w);
    });
    return true;
  }
  // Runs the same handler as Enter in a bed field, on fields that belong to no window.
  void Enter(const std::string& text) {
    bed_.setText(QString::fromStdString(text));
    vx::EnterBedNumber(&bed_, &name_);
    // Without this, a timer that found no window would still be pending and would fire during the
    // next Enter, running the wrong test's action.
    QApplication::processEvents();  // a timer that found no window fires here
  }
  std::string Bed() const { return bed_.text().toStdString(); }
  std::string Name() const { return name_.text().toStdString(); }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::ScriptedMessagePort port_;
  // Declared after port_, so it is built after the port it points to and destroyed before it.
  // While it exists, messages go into port_.entries.
  vx::ScopedMessagePort scope_{port_};
  QLineEdit bed_, name_;
  bool shown_ = false;
};

using ObjectPickerDeathTest = ObjectPicker;

TEST_F(ObjectPicker, ExactMatchFillsBothFieldsWithoutAWindow) {
  WhenPickerShows([](QDialog* w) { w->reject(); });
  Enter("NK101");  // occupied: the search does not look at the state
  EXPECT_FALSE(shown_);
  EXPECT_EQ(Bed(), "NK101");
  EXPECT_EQ(Name(), "内科101床");
  // The shared pick state keeps the last answer as "<ID>|NK101|内科101床" along with the object kind,
  // even though no window was shown.
  EXPECT_EQ(vx::Globals().objectPick.result, BedId("NK101") + "|NK101|内科101床");
  EXPECT_EQ(vx::Globals().objectPick.kind, "病床");
  EXPECT_TRUE(port_.entries.empty());

  // A name matches as well as a number.
  Enter("外科201床");
  EXPECT_EQ(Bed(), "WK201");
  EXPECT_EQ(Name(), "外科201床");
}

// "NK" matches three beds only in part, so the picker opens and lists them by number. Its first
// row is selected, and the test expects icon index 14 on that row.
TEST_F(ObjectPicker, SeveralPartialMatchesShowThePickerOrderedByNumber) {
  std::vector<std::string> numbers;
  std::string title;
  bool stayedOpen = false;
  WhenPickerShows([&](QDialog* w) {
    title = w->windowTitle().toStdString();
    // A picture is written only when VX_TEST_PICTURES names a folder.
    if (const char* folder = std::getenv("VX_TEST_PICTURES"))
      w->grab().save(QString::fromStdString(std::string(folder) + "/ObjectPickerWindow.png"));
    auto* list = vx::FindComponentAs<vx::ListView>(w, "框");
    for (int r = 0; r < list->rowCount(); ++r) numbers.push_back(list->cellText(r, 1));
    EXPECT_EQ(list->selectedRow(), 0);
    EXPECT_EQ(list->rowIconIndex(0), 14);
    // With no current cell, 按钮1 has no row to take, so the window stays open. Row 1 is then NK102.
    list->setCurrentCell(-1, -1);
    vx::FindComponentAs<QPushButton>(w, "按钮1")->click();  // no row: nothing happens
    stayedOpen = w->isVisible();
    list->setCurrentCell(1, 1);
    vx::FindComponentAs<QPushButton>(w, "按钮1")->click();
  });
  Enter("NK");
  EXPECT_TRUE(shown_);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(title, "选择病床");
  EXPECT_EQ(numbers, (std::vector<std::string>{"NK101", "NK102", "NK103"}));
  EXPECT_EQ(Bed(), "NK102");
  EXPECT_EQ(Name(), "内科102床");
}

// The picker comes up centred over the window whose bed field opened it.
TEST_F(ObjectPicker, ThePickerComesUpCentredOverTheWindowThatOpenedIt) {
  QDialog opener;
  // The opener has to be the active window before Enter, because the bed field belongs to no
  // window. offset starts far off, so the check fails if the picker never shows.
  opener.setGeometry(40, 60, 500, 400);
  opener.show();
  opener.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
  QPoint offset(1000, 1000);
  WhenPickerShows([&](QDialog* w) {
    offset = w->geometry().center() - opener.geometry().center();
    w->reject();
  });
  Enter("NK");
  EXPECT_TRUE(shown_);
  // The allowed offset is 2 pixels in Manhattan length.
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

// The picker by keyboard: it opens with the first row current and the list
// taking the keys; Down and Enter choose the second row, Esc cancels.
TEST_F(ObjectPicker, EnterOnARowChoosesItAndEscCancels) {
  // Each case gives the keys typed into the focused widget and the bed expected afterwards. Esc
  // cancels, and a cancel empties the field.
  const struct {
    const char* keys;
    std::vector<Qt::Key> typed;
    const char* bed;
  } cases[] = {{"Enter", {Qt::Key_Return}, "NK101"},
               {"Down Enter", {Qt::Key_Down, Qt::Key_Return}, "NK102"},
               {"Down keypad Enter", {Qt::Key_Down, Qt::Key_Enter}, "NK102"},
               {"Esc", {Qt::Key_Escape}, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    bool open = true;
    WhenPickerShows([&](QDialog* w) {
      // Waiting for activation lets the list take focus before the keys are sent to the focus
      // widget.
      QTest::qWaitForWindowActive(w);
      for (Qt::Key key : c.typed) QTest::keyClick(QApplication::focusWidget(), key);
      open = w->isVisible();
      // If the keys left the picker open, rejecting it ends the modal loop so Enter returns. open
      // stays true, so the case still fails.
      if (open) w->reject();
    });
    Enter("NK");
    EXPECT_TRUE(shown_);
    EXPECT_FALSE(open);
    EXPECT_EQ(Bed(), c.bed);
  }
}

// Each miss gives one 提示 with kNoSuchBedText. "ZZ9" matches nothing, so no window opens. "床"
// matches every bed and is cancelled with 按钮2. Either way the number is emptied, the name is left
// alone and the pick result is a single space.
TEST_F(ObjectPicker, NoMatchOrCancelEmptiesTheFieldWithTheMessage) {
  WhenPickerShows([](QDialog* w) { w->reject(); });
  Enter("ZZ9");
  EXPECT_FALSE(shown_);
  WhenPickerShows([](QDialog* w) { vx::FindComponentAs<QPushButton>(w, "按钮2")->click(); });
  Enter("床");  // every bed, cancelled
  EXPECT_TRUE(shown_);
  EXPECT_EQ(Bed(), "");
  EXPECT_EQ(Name(), "placeholder name");
  ASSERT_EQ(port_.entries.size(), 2u);
  for (const auto& e : port_.entries) {
    EXPECT_EQ(e.title, "提示");
    EXPECT_EQ(e.text, vx::kNoSuchBedText);
  }
  EXPECT_EQ(vx::Globals().objectPick.result, " ");

  // An empty field does nothing at all.
  Enter("");
  EXPECT_EQ(port_.entries.size(), 2u);
}

// Every text must find exactly one bed with no window. For example, if "A%" were treated as a LIKE
// pattern it would match A%1, A_1 and AB1 and open the picker. Taken literally, it matches only
// A%1 in part.
TEST_F(ObjectPicker, WildcardsQuotesAndTheEscapeCharacterMatchOnlyThemselves) {
  const std::pair<const char*, const char*> cases[] = {
      {"%", "A%1"}, {"_", "A_1"}, {"'", "O'B1"}, {"!", "X!1"}, {"A%", "A%1"}, {"O'B1", "O'B1"},
  };
  for (const auto& [typed, number] : cases) {
    WhenPickerShows([](QDialog* w) { w->reject(); });
    Enter(typed);
    EXPECT_FALSE(shown_) << typed;
    EXPECT_EQ(Bed(), number) << typed;
  }
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(ObjectPicker, AConfiguredColumnThatIsNoNameRefusesTheSearch) {
  // Once a configured search column is not a plain column name, the whole search is refused. Even
  // the exact NK101 then gives no window, an empty field and one message.
  Exec("insert into system_dx_zd ([对象名称],[字段名称]) values ('病床','备注 or 1=1')");
  WhenPickerShows([](QDialog* w) { w->reject(); });
  Enter("NK101");
  EXPECT_FALSE(shown_);
  EXPECT_EQ(Bed(), "");
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].text, vx::kNoSuchBedText);
}

TEST_F(ObjectPicker, WindowHandlersRunOnEnterOnly) {
  std::string error;
  std::unique_ptr<QWidget> window(vx::LoadFormFromBytes(QByteArray(kForm), nullptr, &error));
  ASSERT_TRUE(window) << error;
  std::vector<std::string> lookups;
  // BindPickerHandlers answers the number of handlers it bound. The callback receives the 住院号 text
  // on Enter.
  EXPECT_EQ(vx::BindPickerHandlers(window.get(), "BedTransferWindow", db_,
                                    [&](const std::string& n) { lookups.push_back(n); }),
            3);  // the buttons are missing here: 住院号 and the two bed fields
  auto* patient = vx::FindComponentAs<QLineEdit>(window.get(), "住院号");
  // Only a KeyPress is sent; QLineEdit inserts text on the press alone.
  auto press = [](QWidget* w, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
  };
  // Trace: Return on the empty field gives "". "a" is typed into the box. Keypad Enter then gives
  // "a". That makes the two lookups.
  press(patient, Qt::Key_Return);  // an empty 住院号 is looked up too
  press(patient, Qt::Key_A, "a");  // other keys go on to the box
  press(patient, Qt::Key_Enter);
  EXPECT_EQ(lookups, (std::vector<std::string>{"", "a"}));

  auto* newBed = vx::FindComponentAs<QLineEdit>(window.get(), "现病床编号");
  newBed->setText("NK103");
  // Enter in 现病床编号 fills 现病床名称 from dx_bc and leaves the 原 fields untouched.
  press(newBed, Qt::Key_Return);
  EXPECT_EQ(vx::FindComponentAs<QLineEdit>(window.get(), "现病床名称")->text().toStdString(),
            "内科103床");
  EXPECT_TRUE(vx::FindComponentAs<QLineEdit>(window.get(), "原病床名称")->text().isEmpty());
}

TEST_F(ObjectPickerDeathTest, ConnectionThatDoesNotOpenEndsTheProgramWithAnError) {
  // The block runs in a child process, with messages going to stderr and a connection opener that
  // always fails. OpenObjectPicker must end the process with code 1 and the [错误] message.
  // std::exit(5) is reached only if it returned, which gives the wrong exit code. The brackets in
  // the pattern are escaped as regex characters.
  EXPECT_EXIT(
      {
        vx::testing::StderrMessagePort stderrPort;
        vx::SetMessagePort(&stderrPort);
        vx::SetConnectionOpener([](vx::DatabaseRef&, const std::string&) { return false; });
        vx::OpenObjectPicker("病床", "NK101");
        std::exit(5);
      },
      ::testing::ExitedWithCode(1), "\\[错误\\] 连接数据库服务器失败，请与管理员联系！main");
}

}  // namespace
