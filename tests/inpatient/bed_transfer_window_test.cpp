// The bed transfer window: the registration lookup and its gate, the twelve
// columns, holding that moves no bed, processing that moves the
// registration and both beds, the save's refusals in their order, and the
// beds moving only for the patient looked up while his registration still
// names the old bed. Runs on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <QDialog>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLineEdit>

#include "inpatient/bed_transfer_window.h"
#include "shared/write_action.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

using Messages = std::vector<std::string>;

constexpr const char* kDone = "message:您好，床位调整处理完毕！谢谢！";
constexpr const char* kFirst = "CT2603050001";

class BedTransfer : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    NumberedForm("床位调整", "list_cwtz", "CT");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('住院登记','list_zydj')");
    Exec("insert into system_dx ([对象名称],[数据表]) values ('病床','dx_bc')");
    for (const char* bed : {"('B1','一床','使用状态')", "('B2','二床','空置状态')",
                            "('B3','三床','使用状态')", "('B4','四床','')"})
      Exec(std::string("insert into dx_bc ([病床编号],[病床名称],[状态]) values ") + bed);
    for (const char* zy : {"('ZY1','已处理','李四','B1','一床','吴医生')",
                           "('ZY2','未处理','王五','B3','三床','钱医生')",
                           "('ZY3','已处理','周六','B3','三床','孙医生')"})
      Exec(std::string("insert into list_zydj ([住院号],[状态],[病人姓名],[病床编号],[病床名称],"
                       "[医生]) values ") + zy);
    InstallWindowStubs();
    RecordPrints();
  }
  std::string Transfer(const std::string& number, const std::string& column) {
    return Value("select * from list_cwtz where [床位调整号]='" + number + "'", column);
  }
  std::string RegisteredBed(const std::string& patient) {
    return Value("select * from list_zydj where [住院号]='" + patient + "'", "病床编号");
  }
  std::string Bed(const std::string& bed) {
    return Value("select * from dx_bc where [病床编号]='" + bed + "'", "状态");
  }
  std::string Count() { return Value("select count(*) as n from list_cwtz", "n"); }
  // Types the 住院号 and presses Enter.
  void EnterPatient(vx::BedTransferWindow& w, const std::string& patient) {
    auto* edit = vx::FindComponentAs<QLineEdit>(w.window(), "住院号");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(patient));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
  }
  void NewBed(vx::BedTransferWindow& w, const std::string& number, const std::string& name) {
    w.setFieldText("现病床编号", number);
    w.setFieldText("现病床名称", name);
  }
  void ExpectBeds(const char* b1, const char* b2, const char* b3) {
    EXPECT_EQ(Bed("B1"), b1);
    EXPECT_EQ(Bed("B2"), b2);
    EXPECT_EQ(Bed("B3"), b3);
  }

};

TEST_F(BedTransfer, LookupHoldThenProcessMovesTheRegistrationAndBothBeds) {
  vx::BedTransferWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("床位调整业务号"), kFirst);
  EXPECT_EQ(w.fieldText("状态框"), "未处理");
  EXPECT_EQ(w.fieldText("操作人"), "tester");
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/bed_transfer_window.png"));

  EnterPatient(w, "ZY1");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(w.fieldText("病人姓名"), "李四");
  EXPECT_EQ(w.fieldText("医生"), "吴医生");
  EXPECT_EQ(w.fieldText("原病床编号"), "B1");
  EXPECT_EQ(w.fieldText("原病床名称"), "一床");
  NewBed(w, "B2", "二床");
  w.setFieldText("备注", "靠窗");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"状态", "未处理"},       {"调整日期", "2026-3-5"}, {"住院号", "ZY1"},
      {"操作人", "tester"},     {"病人姓名", "李四"},     {"原病床编号", "B1"},
      {"原病床名称", "一床"},   {"现病床编号", "B2"},     {"现病床名称", "二床"},
      {"医生", "吴医生"},       {"备注", "靠窗"}};
  for (const auto& [column, value] : expected) EXPECT_EQ(Transfer(kFirst, column), value) << column;
  // Holding moves nothing.
  EXPECT_EQ(RegisteredBed("ZY1"), "B1");
  ExpectBeds("使用状态", "空置状态", "使用状态");
  Click(w, "按钮6");
  EXPECT_EQ(printed_, std::vector<std::string>{std::string("床位调整|") + kFirst});

  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(Transfer(kFirst, "状态"), "已处理");
  EXPECT_EQ(RegisteredBed("ZY1"), "B2");
  EXPECT_EQ(Value("select * from list_zydj where [住院号]='ZY1'", "病床名称"), "二床");
  ExpectBeds("空置状态", "使用状态", "使用状态");
  EXPECT_EQ(w.fieldText("床位调整业务号"), "CT2603050002");
  EXPECT_EQ(w.fieldText("住院号"), "");
  Click(w, "按钮6");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，此床位调整业务未保存或未处理，不能打印！谢谢！"});

  // Opened again: a processed transfer is refused and moves nothing.
  pick_ = Value("select * from list_cwtz", "ID") + "|" + kFirst + "|";
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("状态框"), "已处理");
  EXPECT_EQ(w.fieldText("现病床编号"), "B2");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此床位调整业务已处理不能重复处理！谢谢！"});
  EXPECT_EQ(RegisteredBed("ZY1"), "B2");
  ExpectBeds("空置状态", "使用状态", "使用状态");
}

TEST_F(BedTransfer, GateRefusesAHeldOrMissingRegistration) {
  vx::BedTransferWindow w;
  ASSERT_TRUE(w.create());
  for (const char* patient : {"ZY2", "ZY9"}) {
    EnterPatient(w, patient);
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院号未处理或已锁定！谢谢！"}) << patient;
    EXPECT_EQ(w.fieldText("住院号"), "");
    EXPECT_EQ(w.fieldText("原病床编号"), "");
  }
  // "…" beside 住院号 picks among the registrations, through the same gate.
  pick_ = Value("select * from list_zydj where [住院号]='ZY3'", "ID") + "|ZY3|";
  Click(w, "按钮7");
  EXPECT_EQ(picked_.back(), "住院登记");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(w.fieldText("原病床编号"), "B3");
}

TEST_F(BedTransfer, SaveRefusalsInTheirOrderStoreNothing) {
  vx::BedTransferWindow w;
  ASSERT_TRUE(w.create());
  const struct {
    const char* patient;
    const char* oldBed;
    const char* newBed;
    const char* newName;
    const char* message;
  } cases[] = {
      {"", "B1", "B2", "二床", "您好，住院号不能为空，请核对！谢谢！"},
      {"ZY1", "", "B2", "二床", "您好，原病床编号不能为空，请核对！谢谢！"},
      {"ZY1", "B1", "", "", "您好，现病床编号不能为空，请核对！谢谢！"},
      {"ZY1", "B1", "B3", "三床", "您好，病床不可用，请重新核对！谢谢！"},  // occupied
      {"ZY1", "B1", "B4", "四床", "您好，病床不可用，请重新核对！谢谢！"},  // no state
      {"ZY1", "B1", "B2", "2床", "您好，病床不可用，请重新核对！谢谢！"},   // name differs
      {"ZY1", "B1", "B9", "九床", "您好，病床不可用，请重新核对！谢谢！"},  // no such bed
  };
  for (const char* button : {"按钮4", "按钮5"}) {
    for (const auto& c : cases) {
      if (*c.patient) EnterPatient(w, c.patient);
      w.setFieldText("住院号", c.patient);
      w.setFieldText("原病床编号", c.oldBed);
      NewBed(w, c.newBed, c.newName);
      Click(w, button);
      EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + c.message})
          << button << " " << c.newBed << c.newName;
      EXPECT_TRUE(vx::FindComponent(w.window(), button)->isEnabled());
      // 处理 starts a new document after its refusal; 挂单 keeps it.
      EXPECT_EQ(w.fieldText("住院号"), std::string(button) == "按钮5" ? "" : c.patient);
    }
  }
  EXPECT_EQ(Count(), "0");
  // The old bed that is (wrongly) vacant is still no new bed for the patient.
  Exec("update dx_bc set [状态]='空置状态' where [病床编号]='B1'");
  EnterPatient(w, "ZY1");
  NewBed(w, "B1", "一床");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，病床不可用，请重新核对！谢谢！"});
  EXPECT_EQ(Count(), "0");
}

TEST_F(BedTransfer, BedsMoveOnlyForTheLookedUpPatientWhoseRegistrationHoldsTheOldBed) {
  vx::BedTransferWindow w;
  ASSERT_TRUE(w.create());
  const std::string lookupMessage = "message:您好，此住院号未处理或已锁定！谢谢！";
  // 住院号 typed over without Enter: the old bed belongs to another patient.
  EnterPatient(w, "ZY1");
  w.setFieldText("住院号", "ZY3");
  NewBed(w, "B2", "二床");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号与查找的病人不一致，请按回车重新查找！谢谢！"});

  // The registration moved to another bed since the lookup.
  EnterPatient(w, "ZY1");
  Exec("update list_zydj set [病床编号]='B3' where [住院号]='ZY1'");
  NewBed(w, "B2", "二床");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，原病床不是此住院登记的病床，请重新核对！谢谢！"});
  Exec("update list_zydj set [病床编号]='B1' where [住院号]='ZY1'");

  // The registration was locked since the lookup.
  EnterPatient(w, "ZY1");
  Exec("update list_zydj set [状态]='已锁定' where [住院号]='ZY1'");
  NewBed(w, "B2", "二床");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{lookupMessage});
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(RegisteredBed("ZY1"), "B1");
  ExpectBeds("使用状态", "空置状态", "使用状态");

  // A held transfer opened later moves the beds of the patient it names.
  Exec("update list_zydj set [状态]='已处理' where [住院号]='ZY1'");
  EnterPatient(w, "ZY1");
  NewBed(w, "B2", "二床");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  Click(w, "按钮2");
  pick_ = Value("select * from list_cwtz", "ID") + "|" + kFirst + "|";
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(RegisteredBed("ZY1"), "B2");
  ExpectBeds("空置状态", "使用状态", "使用状态");
}

// Between the save's checks and its writes another workstation moves the
// patient, or fills the new bed: no bed moves and the transfer is not stored
// as processed; the window keeps it and says what changed.
TEST_F(BedTransfer, ATransferThatLosesTheRaceStoresNothing) {
  const struct {
    const char* name;
    const char* otherWorkstation;
    const char* message;
    const char* patientBed;
  } cases[] = {
      {"the patient was moved",
       "update list_zydj set [病床编号]='B4',[病床名称]='四床' where [住院号]='ZY1'",
       "message:您好，此病人的病床已在其他工作站调整，请重新查找病人！谢谢！", "B4"},
      {"the new bed was taken", "update dx_bc set [状态]='使用状态' where [病床编号]='B2'",
       "message:您好，现病床已在其他工作站占用，请重新选择病床！谢谢！", "B1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("update list_zydj set [病床编号]='B1',[病床名称]='一床' where [住院号]='ZY1'");
    Exec("update dx_bc set [状态]='空置状态' where [病床编号]='B2'");
    FreeNumberLocks();
    vx::BedTransferWindow w;
    ASSERT_TRUE(w.create());
    EnterPatient(w, "ZY1");
    NewBed(w, "B2", "二床");
    vx::SetWriteActionHook([&](vx::DatabaseRef&) { Exec(c.otherWorkstation); });
    Click(w, "按钮5");
    vx::SetWriteActionHook(nullptr);
    EXPECT_EQ(TakeMessages(), Messages{c.message});
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(RegisteredBed("ZY1"), c.patientBed);
    EXPECT_EQ(Bed("B1"), "使用状态");
    EXPECT_EQ(w.fieldText("现病床编号"), "B2");  // kept
    EXPECT_EQ(w.fieldText("状态框"), "未处理");
  }
}

TEST_F(BedTransfer, ExportOpensTheWindowThroughTheBuiltLibrary) {
  std::filesystem::copy_file(std::string(std::getenv("VX_BIN_DIR")) + "/Vextodll.so",
                             folder_.file("Vextodll.so"));
  int result = 0;
  const vx::test::SeenWindow seen = vx::test::OpenThroughExport(
      folder_.path(), "床位调整", "床位调整业务号", "bed_transfer_window.png", &result);
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.objectName, "BedTransferWindow");
  EXPECT_EQ(seen.frameTitle, "床位调整");
  EXPECT_EQ(seen.size, QSize(800, 304));
  // The library keeps its own clock: today's number, previewed, not claimed.
  EXPECT_EQ(seen.number.size(), 12u) << seen.number;
  EXPECT_EQ(seen.number.rfind("CT", 0), 0u) << seen.number;
  EXPECT_EQ(seen.number.substr(8), "0001") << seen.number;
  EXPECT_EQ(seen.status, "未处理");
  EXPECT_EQ(seen.focus, "住院号");  // the keyboard in the first field a user fills
}

}  // namespace
