// The dictionary lists and the pickers through the suite's modules, loaded
// from the program folder by the real module call, on the engine chosen by
// VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "inpatient/dictionary_lists.h"
#include "inpatient/module_globals.h"
#include "inpatient/picker_handlers.h"
#include "inpatient/pickers.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/sql_operations.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/test_engine.h"

namespace {

// Each test copies the three modules into the engine folder, so the module call loads the built
// ones. It adds an administrator (tester) and a clerk. The 科室 items go in as 内科, 外科, 儿科 with one
// 出院类型 item among them, so the editor can be shown to touch one kind only. Beds go in out of
// number order, and staff YG001 and YG002 are added.
class PickerModules : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    const char* bin = std::getenv("VX_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    // With its default options, copy_file throws if the target file already exists.
    for (const char* module : {"pickobj.so", "pickbiz.so", "callset.so"})
      std::filesystem::copy_file(std::string(bin) + "/" + module, folder_.file(module));
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
    Exec("insert into system_password ([登陆名],[角色策略],[帐号状态]) values "
         "('tester','管理员','正常'),('clerk','住院收费员','正常')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','内科'),('出院类型','治愈'),"
         "('科室','外科'),('科室','儿科')");
    Exec("insert into system_dx ([对象名称],[数据表]) values ('病床','dx_bc'),('员工','dx_yg')");
    Exec("insert into dx_bc ([病床编号],[病床名称],[状态]) values ('NK102','内科102床','空置状态'),"
         "('NK101','内科101床','使用状态'),('NK103','内科103床','空置状态')");
    Exec("insert into dx_yg ([员工编号],[员工名称]) values ('YG001','李明'),('YG002','王芳')");
    // The modules reach the test connection through db_'s address kept as an integer in the
    // globals. TearDown sets it back to 0 so nothing later uses a fixture that is gone.
    vx::Globals().databaseRefAddress = reinterpret_cast<intptr_t>(&db_);
  }
  void TearDown() override { vx::Globals().databaseRefAddress = 0; }
  void Exec(const std::string& sql) { ASSERT_TRUE(vx::RunStatement(db_, sql).ok) << sql; }
  std::string Id(const std::string& table, const std::string& column, const std::string& value) {
    return vx::test::Reached(vx::SelectFieldByKey(db_, table, "ID", column, value));
  }
  // Runs `act` on the module's window once it shows; `seen` tells whether
  // one showed.
  void WhenModuleShows(std::function<void(QDialog*)> act) {
    // This uses the same zero-delay timer as the object picker tests: it fires inside the module
    // window's modal loop, and if no window opened it leaves seen_ false.
    seen_ = false;
    QTimer::singleShot(0, [this, act] {
      auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!w) return;
      seen_ = true;
      act(w);
    });
  }
  // These helpers drive a module window: its 选择列表 table, one column of every row, choosing a row
  // with 确定_按钮, and cancelling with 取消_按钮.
  static QTableWidget* Table(QDialog* w) { return w->findChild<QTableWidget*>("选择列表"); }
  static std::vector<std::string> Column(QDialog* w, int column) {
    std::vector<std::string> cells;
    for (int r = 0; r < Table(w)->rowCount(); ++r)
      cells.push_back(Table(w)->item(r, column)->text().toStdString());
    return cells;
  }
  static void Choose(QDialog* w, int row) {
    Table(w)->selectRow(row);
    w->findChild<QPushButton*>("确定_按钮")->click();
  }
  static void Cancel(QDialog* w) { w->findChild<QPushButton*>("取消_按钮")->click(); }
  static std::vector<std::string> Items(const QComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
    return items;
  }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
  bool seen_ = false;
};

TEST_F(PickerModules, DictionaryListHoldsTheKindsItemsInStoredOrderWithTheirIds) {
  QComboBox combo;
  combo.addItem("stale");
  // The stale item is replaced. Items come in stored order, not sorted, and each item's data holds
  // its setup_sz row ID.
  vx::FillDictionaryList(db_, combo, "科室");
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"内科", "外科", "儿科"}));
  EXPECT_EQ(combo.currentIndex(), 0);  // the first item is the default
  EXPECT_EQ(std::to_string(combo.itemData(1).toLongLong()), Id("setup_sz", "项目", "外科"));
  // A kind with no items and a kind carrying a quoted condition both leave the list empty. The
  // kind is matched as a value.
  for (const char* kind : {"锁定原因", "科室' or '1'='1"}) {
    vx::FillDictionaryList(db_, combo, kind);
    EXPECT_EQ(combo.count(), 0) << kind;
  }
}

TEST_F(PickerModules, OnlyTheAdministratorOpensTheDictionaryEditor) {
  // clerk's role is 住院收费员, not 管理员, so the editor does not open. One message is shown and the
  // selection stays on 儿科.
  folder_.WriteUserInfo("clerk");
  QComboBox combo;
  vx::FillDictionaryList(db_, combo, "科室");
  combo.setCurrentIndex(2);
  WhenModuleShows([](QDialog* w) { w->reject(); });
  vx::EditDictionaryList(0, db_, combo, "科室");
  QApplication::processEvents();
  EXPECT_FALSE(seen_);
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].text, vx::kDictionaryAdminOnlyText);
  EXPECT_EQ(combo.currentText().toStdString(), "儿科");
}

TEST_F(PickerModules, EditorChangesTheListAndTheSamePositionIsShownAfterwards) {
  QComboBox combo;
  vx::FillDictionaryList(db_, combo, "科室");
  combo.setCurrentIndex(1);  // 外科
  // Trace: 内科,外科,儿科. Removing row 1 gives 内科,儿科. Adding gives 内科,儿科,骨科. Changing row 0 gives
  // 内科一,儿科,骨科.
  WhenModuleShows([](QDialog* w) {
    auto* list = w->findChild<QListWidget*>("项目列表");
    EXPECT_EQ(list->count(), 3);
    list->setCurrentRow(1);
    w->findChild<QPushButton*>("删除_按钮")->click();
    w->findChild<QLineEdit*>("项目_编辑框")->setText(QString::fromUtf8("骨科"));
    w->findChild<QPushButton*>("添加_按钮")->click();
    list->setCurrentRow(0);
    w->findChild<QLineEdit*>("项目_编辑框")->setText(QString::fromUtf8("内科一"));
    w->findChild<QPushButton*>("修改_按钮")->click();
    w->findChild<QPushButton*>("关闭_按钮")->click();
  });
  vx::EditDictionaryList(0, db_, combo, "科室");
  EXPECT_TRUE(seen_);
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"内科一", "儿科", "骨科"}));
  EXPECT_EQ(combo.currentText().toStdString(), "儿科");  // what now stands at position 1
  // The 出院类型 item stays as it was: the editor only changes 科室 rows.
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "setup_sz", "[类型]='出院类型'")), "1");

  // The last item selected and removed: the position is gone, the text empty.
  combo.setCurrentIndex(2);
  WhenModuleShows([](QDialog* w) {
    auto* list = w->findChild<QListWidget*>("项目列表");
    list->setCurrentRow(2);
    w->findChild<QPushButton*>("删除_按钮")->click();
    w->findChild<QPushButton*>("关闭_按钮")->click();
  });
  // Index 2 was 骨科. After removing it only two items remain, so position 2 no longer exists and
  // the text is empty.
  vx::EditDictionaryList(0, db_, combo, "科室");
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.currentText().toStdString(), "");
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(PickerModules, ObjectPickerAnswersWithIdNumberAndNameOrNothing) {
  std::vector<std::string> offered;
  WhenModuleShows([&](QDialog* w) {
    offered = Column(w, 0);
    Choose(w, 1);
  });
  QLineEdit number(QStringLiteral("old")), name(QStringLiteral("old"));
  // NK101 is 使用状态, so only the two vacant beds are listed, in number order. Row 1 is NK103.
  vx::PickBedInto(db_, &number, &name, true);  // vacant beds only
  EXPECT_EQ(offered, (std::vector<std::string>{"NK102", "NK103"}));
  EXPECT_EQ(number.text().toStdString(), "NK103");
  EXPECT_EQ(name.text().toStdString(), "内科103床");

  WhenModuleShows([&](QDialog* w) { Choose(w, 0); });
  // PickObject answers "ID|number|name" for the chosen row, here row 0 of all beds.
  EXPECT_EQ(vx::PickObject(db_, "病床"), Id("dx_bc", "病床编号", "NK101") + "|NK101|内科101床");

  WhenModuleShows([&](QDialog* w) { Cancel(w); });
  vx::PickBedInto(db_, &number, &name, false);
  EXPECT_EQ(number.text().toStdString(), "NK103");  // nothing chosen: unchanged

  QLineEdit doctor;
  WhenModuleShows([&](QDialog* w) { Choose(w, 1); });
  // Row 1 of staff is YG002, 王芳, and only the name is written.
  vx::PickStaffInto(db_, &doctor);
  EXPECT_EQ(doctor.text().toStdString(), "王芳");

  // A hostile filter value is a value: it matches no bed.
  WhenModuleShows([&](QDialog* w) {
    offered = Column(w, 0);
    Choose(w, 0);
    // With no rows, choosing leaves the window open. Cancelling ends the modal loop so PickObject
    // returns.
    if (w->isVisible()) Cancel(w);
  });
  EXPECT_EQ(vx::PickObject(db_, "病床", "状态", "x' or '1'='1"), "");
  EXPECT_TRUE(offered.empty());
  // A kind with no object table: no window, nothing chosen.
  WhenModuleShows([](QDialog* w) { w->reject(); });
  // 机台 has no system_dx row in this fixture, so no window opens and the answer is empty.
  EXPECT_EQ(vx::PickObject(db_, "机台"), "");
  QApplication::processEvents();
  EXPECT_FALSE(seen_);
}

TEST_F(PickerModules, BusinessPickerAnswersWithTheDocumentsIdAndNumber) {
  // 索引 names the document's number column. 住院通知 leaves it empty.
  Exec("insert into setup_biaodan ([表单名称],[库],[索引]) values ('住院登记','list_zydj','住院号'),"
       "('住院通知','list_zytz','')");
  Exec("insert into list_zydj ([住院号],[病人姓名]) values ('ZY1','张三'),('ZY2','李四')");
  Exec("insert into list_zytz ([住院通知号],[病人姓名]) values ('ZT1','王五')");
  std::vector<std::string> numbers;
  WhenModuleShows([&](QDialog* w) {
    numbers = Column(w, 0);
    Choose(w, 0);
  });
  QLineEdit patient(QStringLiteral("ZY-old"));
  // SplitPickResult writes the number part of "ID|number" into the field and returns the ID.
  const long long id = vx::SplitPickResult(vx::PickBusiness(0, "住院登记"), &patient);
  EXPECT_EQ(numbers, (std::vector<std::string>{"ZY2", "ZY1"}));  // newest first
  EXPECT_EQ(std::to_string(id), Id("list_zydj", "住院号", "ZY2"));
  EXPECT_EQ(patient.text().toStdString(), "ZY2");

  // Without 索引 the number is the form name + "号".
  WhenModuleShows([&](QDialog* w) { Choose(w, 0); });
  // For example, 住院通知 + 号 gives the column 住院通知号, so the answer is "<ID>|ZT1".
  EXPECT_EQ(vx::PickBusiness(0, "住院通知"), Id("list_zytz", "住院通知号", "ZT1") + "|ZT1");
  WhenModuleShows([&](QDialog* w) { Cancel(w); });
  EXPECT_EQ(vx::PickBusiness(0, "住院登记"), "");
}

// The business picker over the window that opened it: every column as wide
// as its texts, the picker as wide as its columns within the screen (the
// offscreen one is 800 x 800), centred over that window; where the columns
// cannot all be whole, the number and 病人姓名 still are.
TEST_F(PickerModules, BusinessPickerShowsEveryColumnCentredOverItsWindow) {
  // The 挂号 rows are short enough for every column to fit. The 住院通知 row has many columns and a long
  // 通知说明, so on the 800-wide screen some columns must be cut, but never the number or 病人姓名.
  Exec("insert into setup_biaodan ([表单名称],[库],[索引]) values ('挂号','list_gh','门诊号'),"
       "('住院通知','list_zytz','')");
  Exec("insert into list_gh ([门诊号],[状态],[挂号日期],[科室],[病人姓名],[医生]) values "
       "('MZ0001','已处理','2026-12-1','内科','赵一','李明'),"
       "('MZ0002','已处理','2026-12-2','外科','欧阳长名','王芳')");
  Exec("insert into list_zytz ([住院通知号],[状态],[通知日期],[门诊号],[科室],[操作人],[病人姓名],"
       "[医生],[通知说明],[预计住院费用],[最低住院押金],[最低押金],[押金警戒金额]) values "
       "('ZT2612050001','已锁定','2026-12-5','MZ0002','外科','admin','欧阳长名','王芳',"
       "'术前观察，需空腹并于次日晨八点前到外科护士站报到','6000.00','3000.00','2000.00','500.00')");
  QDialog opener;
  opener.setGeometry(120, 60, 640, 480);
  opener.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&opener));
  struct Case {
    const char* form;
    bool everyTextWhole;
  } cases[] = {{"挂号", true}, {"住院通知", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    WhenModuleShows([&](QDialog* w) {
      QTableWidget* table = Table(w);
      const QRect screen = w->screen()->availableGeometry();
      EXPECT_TRUE(screen.contains(w->frameGeometry())) << "off the screen";
      // Centred over the opener, as far as the screen lets it.
      const QPoint offset = w->frameGeometry().center() - opener.frameGeometry().center();
      // Centring is checked only when the picker fits between margins as wide as the opener's left
      // gap. For example, 800 - 2 × 120 = 560 pixels. A wider picker is moved to stay on the
      // screen and so need not be centred.
      if (w->width() <= screen.width() - 2 * (opener.x() - screen.x()))
        EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
      // Every column within the list's width: none past its right edge.
      const int last = table->columnCount() - 1;
      EXPECT_LE(table->columnViewportPosition(last) + table->columnWidth(last),
                table->viewport()->width());
      // A scroll bar maximum of 0 means nothing can be scrolled sideways: every column fits the
      // viewport.
      EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
      for (int col = 0; col < table->columnCount(); ++col) {
        const QString title = table->horizontalHeaderItem(col)->text();
        bool whole = true;
        for (int r = 0; r < table->rowCount(); ++r)
          whole = whole && table->columnWidth(col) >
                               table->fontMetrics().horizontalAdvance(table->item(r, col)->text());
        // A column cut short still shows a part of its texts.
        EXPECT_TRUE(whole || table->columnWidth(col) >= 40) << title.toStdString();
        if (c.everyTextWhole || col == 0 || title == QStringLiteral("病人姓名"))
          EXPECT_TRUE(whole) << title.toStdString() << " is cut short";
      }
      Cancel(w);
    });
    // The opener's handle is what the picker centres over. Cancelling makes the answer empty.
    EXPECT_EQ(vx::PickBusiness(vx::WindowHandleOf(&opener), c.form), "");
    EXPECT_TRUE(seen_);
  }
}

TEST_F(PickerModules, MissingModuleChoosesNothing) {
  // With the modules gone there is no window. The fields keep "old" and the answer is empty.
  std::filesystem::remove(folder_.file("pickobj.so"));
  std::filesystem::remove(folder_.file("pickbiz.so"));
  QLineEdit number(QStringLiteral("old")), name(QStringLiteral("old"));
  vx::PickBedInto(db_, &number, &name, false);
  EXPECT_EQ(number.text().toStdString(), "old");
  EXPECT_EQ(vx::PickBusiness(0, "住院登记"), "");
}

TEST_F(PickerModules, ButtonsOfAWindowCallTheirPickersAndTheEditor) {
  const char form[] = R"(<ui version="4.0"><widget class="QWidget" name="w">
    <widget class="QPushButton" name="按钮12"/><widget class="QLineEdit" name="医生"/>
    <widget class="QPushButton" name="按钮10"/>
    <widget class="QLineEdit" name="病床编号"/><widget class="QLineEdit" name="病床名称"/>
    <widget class="QPushButton" name="按钮11"/><widget class="QComboBox" name="科室"/>
   </widget></ui>)";
  std::string error;
  std::unique_ptr<QWidget> window(vx::LoadFormFromBytes(QByteArray(form), nullptr, &error));
  ASSERT_TRUE(window) << error;
  // Three buttons and Enter in 病床编号; 按钮9 (门诊医生) has no controls here.
  EXPECT_EQ(vx::BindPickerHandlers(window.get(), "AdmissionRegistrationWindow", db_), 4);
  auto click = [&](const char* name) {
    vx::FindComponentAs<QPushButton>(window.get(), name)->click();
  };
  auto text = [&](const char* name) {
    return vx::FindComponentAs<QLineEdit>(window.get(), name)->text().toStdString();
  };

  WhenModuleShows([](QDialog* w) { Choose(w, 0); });
  // Row 0 of staff is YG001, 李明.
  click("按钮12");
  EXPECT_EQ(text("医生"), "李明");

  std::vector<std::string> offered;
  WhenModuleShows([&](QDialog* w) {
    offered = Column(w, 0);
    Choose(w, 0);
  });
  click("按钮10");
  EXPECT_EQ(offered, (std::vector<std::string>{"NK102", "NK103"}));  // vacant beds
  EXPECT_EQ(text("病床编号"), "NK102");
  EXPECT_EQ(text("病床名称"), "内科102床");

  auto* department = vx::FindComponentAs<QComboBox>(window.get(), "科室");
  vx::FillDictionaryList(db_, *department, "科室");
  int items = -1;
  WhenModuleShows([&](QDialog* w) {
    // The editor opens on the three 科室 items that were just loaded into the combo box.
    items = w->findChild<QListWidget*>("项目列表")->count();
    w->findChild<QPushButton*>("关闭_按钮")->click();
  });
  click("按钮11");
  EXPECT_EQ(items, 3);
}

}  // namespace
