// The lock, unlock and deposit refund windows as the desktop opens them: the
// built Vextodll.so in a program folder, its exports 住院锁定, 住院解锁 and
// 押金退费 called
// through the module call while a QApplication runs. Each window is found as
// the active modal window, looked at, pictured and closed by its 关闭 button.
// The library is loaded once per process: each window has its own test run
// (GTEST_FILTER set per run).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <cstdlib>

#include "tests/desktop/test_program_folder.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

struct Seen {
  bool found = false;
  std::string objectName, windowTitle, frameTitle, number, reasons;
  QSize size;
  bool numberEnabled = true;
  std::vector<std::string> captions;
  bool picture = false;
};

Seen OpenThroughExport(vx::test::TestProgramFolder& folder, const std::string& exportName,
                       const std::string& numberField, const std::string& reasonCombo,
                       int* result) {
  Seen seen;
  *result = vx::test::CallExportAndLook(folder.path(), exportName, "1", "", [&](QWidget* w) {
    seen.found = true;
    seen.objectName = w->objectName().toStdString();
    seen.windowTitle = w->windowTitle().toStdString();
    seen.size = w->size();
    seen.frameTitle = vx::test::FrameTitle(w);
    if (auto* number = w->findChild<QLineEdit*>(QString::fromStdString(numberField))) {
      seen.number = number->text().toStdString();
      seen.numberEnabled = number->isEnabled();
    }
    if (auto* combo = w->findChild<QComboBox*>(QString::fromStdString(reasonCombo)))
      for (int i = 0; i < combo->count(); ++i) seen.reasons += combo->itemText(i).toStdString() + ";";
    for (const char* b : {"按钮2", "按钮3", "按钮4", "按钮5", "按钮6", "按钮1", "按钮7"})
      if (auto* button = w->findChild<QAbstractButton*>(QString::fromUtf8(b)))
        seen.captions.push_back(button->text().toStdString());
    seen.picture = vx::test::SavePicture(w, folder.file(exportName + ".png"),
                                         "export_" + exportName + ".png");
  });
  return seen;
}

// The captions of 按钮2 to 按钮6, 按钮1 and 按钮7: the lock windows' tool bar is
// 按钮3 to 按钮6 and 按钮2 (按钮1 and 按钮7 are their registration and staff
// pickers); the refund window's is 按钮2 to 按钮6 and 按钮1 (按钮7 its
// registration picker).
const std::vector<std::string> kLockCaptions = {"关闭(&C)", "新建(&N)", "打开(&O)", "处理(&T)",
                                                "打印(&P)", "…",       "…"};
const std::vector<std::string> kRefundCaptions = {"新建(&N)", "打开(&O)", "挂单(&S)", "处理(&T)",
                                                  "打印(&P)", "关闭(&C)", "…"};

class WindowExports : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::test::PrepareLibraryFolder(folder_);
    folder_.Exec("create table setup_sz (ID integer primary key, [类型] text, [项目] text)");
    folder_.Exec("insert into setup_sz ([类型],[项目]) values ('锁定原因','欠费')");
    folder_.Exec("insert into setup_sz ([类型],[项目]) values ('解锁原因','已缴费')");
    const std::string numbering =
        "insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],[日],[流水位数],[流水]) "
        "values ";
    folder_.Exec(numbering + "('住院锁定','list_zysd','SD','2026','01','09','4','7')");
    folder_.Exec(numbering + "('住院解锁','list_zyjs','JS','2026','01','09','4','3')");
    folder_.Exec(numbering + "('押金退费','list_yjtf','TF','2026','01','09','4','12')");
    folder_.Exec("insert into setup_sz ([类型],[项目]) values ('科室','内科')");
  }
  vx::test::TestProgramFolder folder_{"lock_unlock_refund_exports"};
};

TEST_F(WindowExports, LockWindowOpensWithAPreviewedNumberAndItsReasons) {
  int result = -9;
  const Seen lock = OpenThroughExport(folder_, "住院锁定", "住院锁定号", "锁定原因", &result);
  EXPECT_EQ(result, 1);  // a window was shown and has been closed
  ASSERT_TRUE(lock.found);
  EXPECT_EQ(lock.objectName, "InpatientLockWindow");
  EXPECT_EQ(lock.windowTitle, "住院锁定");
  EXPECT_EQ(lock.frameTitle, "住院锁定");
  EXPECT_EQ(lock.size, QSize(550, 354));
  EXPECT_EQ(lock.number, "SD2601090007");
  EXPECT_FALSE(lock.numberEnabled);
  EXPECT_EQ(lock.reasons, "欠费;");
  EXPECT_EQ(lock.captions, kLockCaptions);
  EXPECT_TRUE(lock.picture);
}

TEST_F(WindowExports, UnlockWindowOpensWithAPreviewedNumberAndItsReasons) {
  int result = -9;
  const Seen unlock = OpenThroughExport(folder_, "住院解锁", "住院解锁号", "解锁原因", &result);
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(unlock.found);
  EXPECT_EQ(unlock.objectName, "InpatientUnlockWindow");
  EXPECT_EQ(unlock.windowTitle, "住院解锁");
  EXPECT_EQ(unlock.frameTitle, "住院解锁");
  EXPECT_EQ(unlock.size, QSize(606, 345));
  EXPECT_EQ(unlock.number, "JS2601090003");
  EXPECT_FALSE(unlock.numberEnabled);
  EXPECT_EQ(unlock.reasons, "已缴费;");
  EXPECT_EQ(unlock.captions, kLockCaptions);
  EXPECT_TRUE(unlock.picture);
}

TEST_F(WindowExports, DepositRefundWindowOpensWithoutAPatient) {
  int result = -9;
  const Seen refund = OpenThroughExport(folder_, "押金退费", "押金退费号", "科室", &result);
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(refund.found);
  EXPECT_EQ(refund.objectName, "DepositRefundWindow");
  EXPECT_EQ(refund.windowTitle, "押金退费");
  EXPECT_EQ(refund.frameTitle, "押金退费");
  EXPECT_EQ(refund.number, "TF2601090012");
  EXPECT_FALSE(refund.numberEnabled);
  EXPECT_EQ(refund.reasons, "内科;");
  EXPECT_EQ(refund.captions, kRefundCaptions);
  EXPECT_TRUE(refund.picture);
}

}  // namespace
