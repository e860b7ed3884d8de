// The lock and unlock windows: a registration's state goes to "已锁定" and
// back to the state it had, each step with its document; the refusals of a
// second lock and of an unlock of an unlocked registration; the lock shown
// by the unlock lookup; a failed document write that changes nothing. Runs
// on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <algorithm>
#include <cstdlib>

#include "inpatient/inpatient_lock_window.h"
#include "inpatient/inpatient_unlock_window.h"
#include "inpatient/registration_lock.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

using Messages = std::vector<std::string>;

// Messages from TakeMessages carry a "message:" prefix and errors an "error:" prefix; these four
// success and refusal texts are compared whole.
constexpr const char* kLocked = "message:您好，数据处理完毕，该住院号已锁定！";
constexpr const char* kUnlocked = "message:您好，数据处理完毕，该住院号已解锁！";
constexpr const char* kLockAgain = "message:该住院号已锁定，不能重复锁定";
constexpr const char* kNotLocked = "message:您好，此住院号未锁定，不能解锁！谢谢！";

// Gives each test numbered lock (SD, list_zysd) and unlock (JS, list_zyjs) forms, the 住院登记 form on
// list_zydj for the lookup, one reason for each window, and two registrations: ZY1 in 已处理 and ZY2
// in 未处理.
class LockWindows : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    NumberedForm("住院锁定", "list_zysd", "SD");
    NumberedForm("住院解锁", "list_zyjs", "JS");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('住院登记','list_zydj')");
    Exec("insert into setup_sz ([类型],[项目]) values ('锁定原因','欠费')");
    Exec("insert into setup_sz ([类型],[项目]) values ('解锁原因','已缴费')");
    // 备注 starts empty because the lock keeps the replaced state there and the unlock takes it back
    // and empties 备注 again.
    Exec("insert into list_zydj ([住院号],[状态],[病人姓名],[备注]) values "
         "('ZY1','已处理','张三','')");
    Exec("insert into list_zydj ([住院号],[状态],[病人姓名],[备注]) values "
         "('ZY2','未处理','李四','')");
    // The scripted lookup answer in pick_, the forms recorded in picked_ and the prints recorded
    // in printed_ used below depend on these two calls.
    InstallWindowStubs();
    RecordPrints();
  }
  std::string Registration(const std::string& patient, const std::string& column) {
    return Value("select * from list_zydj where [住院号]='" + patient + "'", column);
  }
  std::string Count(const std::string& table) {
    // The argument is pasted after "from", so a caller can append a where clause to the table
    // name.
    return Value("select count(*) as n from " + table, "n");
  }
  // Locks a patient through a fresh window and 按钮5, then frees the number locks before the next
  // window takes a number.
  void Lock(const std::string& patient, const std::string& reason) {
    vx::InpatientLockWindow w;
    ASSERT_TRUE(w.create());
    w.setFieldText("住院号", patient);
    w.setFieldText("锁定原因", reason);
    Click(w, "按钮5");
    FreeNumberLocks();
  }

};

TEST_F(LockWindows, LockThenUnlockGivesTheProcessedRegistrationBack) {
  vx::InpatientLockWindow lock;
  ASSERT_TRUE(lock.create());
  // A new window takes the first number of the day and fills the operator and date from the test
  // user and the fixed test clock.
  EXPECT_EQ(lock.fieldText("住院锁定号"), "SD2603050001");
  EXPECT_EQ(lock.fieldText("操作人"), "tester");
  EXPECT_EQ(lock.fieldText("锁定原因"), "");
  EXPECT_EQ(lock.fieldText("锁定日期"), "2026-03-05 08:07:09");
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    lock.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/inpatient_lock_window.png"));

  // The lookup answer is split at "|"; a first field of 0 with empty fields means nothing was
  // chosen.
  pick_ = "3|ZY1|张三";
  Click(lock, "按钮1");
  EXPECT_EQ(picked_, Messages{"住院登记"});
  EXPECT_EQ(lock.fieldText("住院号"), "ZY1");
  lock.setFieldText("锁定原因", "欠费");
  lock.setFieldText("说明", "押金不足\n待补");
  Click(lock, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kLocked});
  // 锁定日期 is stored without padding and without a time, while 锁定时间 keeps the full clock time.
  const std::vector<std::pair<std::string, std::string>> lockRow = {
      {"锁定日期", "2026-3-5"}, {"住院号", "ZY1"},         {"锁定原因", "欠费"},
      {"操作人", "tester"},     {"说明", "押金不足\n待补"}, {"锁定时间", "2026-03-05 08:07:09"}};
  for (const auto& [column, value] : lockRow)
    EXPECT_EQ(Value("select * from list_zysd where [住院锁定号]='SD2603050001'", column), value)
        << column;
  // The lock sets 状态 to 已锁定 and keeps the replaced 已处理 in 备注.
  EXPECT_EQ(Registration("ZY1", "状态"), "已锁定");
  EXPECT_EQ(Registration("ZY1", "备注"), "已处理");
  // 处理 ends with a new document, which cannot be printed.
  EXPECT_EQ(lock.fieldText("住院号"), "");
  // After storing, the window starts a new document with the next number, so 打印 has nothing stored
  // to print and is refused.
  EXPECT_EQ(lock.fieldText("住院锁定号"), "SD2603050002");
  EXPECT_TRUE(lock.component("按钮5")->isEnabled());
  Click(lock, "按钮6");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院业务未处理！不能打印，谢谢！"});
  EXPECT_TRUE(printed_.empty());

  // A second lock is refused and changes nothing; the window starts anew.
  FreeNumberLocks();
  lock.setFieldText("住院号", "ZY1");
  lock.setFieldText("锁定原因", "其他");
  Click(lock, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kLockAgain});
  EXPECT_EQ(Count("list_zysd"), "1");
  EXPECT_EQ(Registration("ZY1", "备注"), "已处理");
  EXPECT_EQ(lock.fieldText("住院号"), "");

  vx::InpatientUnlockWindow unlock;
  ASSERT_TRUE(unlock.create());
  EXPECT_EQ(unlock.fieldText("住院解锁号"), "JS2603050001");
  pick_ = "3|ZY1|张三";
  // A locked registration passes the lookup silently, and the lock's date (unpadded) and reason
  // are filled in from list_zysd.
  Click(unlock, "按钮1");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(unlock.fieldText("锁定日期"), "2026-3-5");
  EXPECT_EQ(unlock.fieldText("锁定原因"), "欠费");
  unlock.setFieldText("解锁原因", "已缴费");
  unlock.setFieldText("说明", "补足押金");
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    unlock.window()->grab().save(QString::fromUtf8(dir) +
                                 QStringLiteral("/inpatient_unlock_window.png"));
  Click(unlock, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kUnlocked});
  // The unlock document also copies the lock's date and reason.
  const std::vector<std::pair<std::string, std::string>> unlockRow = {
      {"解锁日期", "2026-3-5"}, {"住院号", "ZY1"},     {"解锁原因", "已缴费"},
      {"操作人", "tester"},     {"说明", "补足押金"},   {"锁定日期", "2026-3-5"},
      {"锁定原因", "欠费"},     {"解锁时间", "2026-03-05 08:07:09"}};
  for (const auto& [column, value] : unlockRow)
    EXPECT_EQ(Value("select * from list_zyjs where [住院解锁号]='JS2603050001'", column), value)
        << column;
  // The state kept in 备注 comes back and 备注 is emptied.
  EXPECT_EQ(Registration("ZY1", "状态"), "已处理");
  EXPECT_EQ(Registration("ZY1", "备注"), "");
  EXPECT_EQ(unlock.fieldText("住院号"), "");
  EXPECT_EQ(unlock.fieldText("锁定原因"), "");

  // Unlocked: a second unlock is refused.
  FreeNumberLocks();
  // ZY1 is 已处理 now, so the unlock is refused and list_zyjs keeps its one row.
  unlock.setFieldText("住院号", "ZY1");
  Click(unlock, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kNotLocked});
  EXPECT_EQ(Count("list_zyjs"), "1");
}

// Adds ZY3 with an empty 状态. Worked cases: 已处理 comes back as 已处理, 未处理 as 未处理, and the empty state
// is kept as an empty 备注 but comes back as 未处理.
TEST_F(LockWindows, EveryStateButLockedIsLockedAndComesBackAsProcessedOrHeld) {
  Exec("insert into list_zydj ([住院号],[状态],[备注]) values ('ZY3','','')");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ZY1", "已处理"}, {"ZY2", "未处理"}, {"ZY3", "未处理"}};
  for (const auto& [patient, after] : cases) {
    const std::string before = Registration(patient, "状态");
    Lock(patient, "欠费");
    EXPECT_EQ(TakeMessages(), Messages{kLocked}) << patient;
    EXPECT_EQ(Registration(patient, "状态"), "已锁定") << patient;
    EXPECT_EQ(Registration(patient, "备注"), before) << patient;

    vx::InpatientUnlockWindow unlock;
    ASSERT_TRUE(unlock.create());
    unlock.setFieldText("住院号", patient);  // typed, without the lookup
    Click(unlock, "按钮5");
    FreeNumberLocks();
    EXPECT_EQ(TakeMessages(), Messages{kUnlocked}) << patient;
    EXPECT_EQ(Registration(patient, "状态"), after) << patient;
    EXPECT_EQ(Registration(patient, "备注"), "") << patient;
    // The typed patient's own lock went into the document.
    EXPECT_EQ(Value("select * from list_zyjs where [住院号]='" + patient + "'", "锁定原因"), "欠费");
  }
}

// The caller passes the state it last saw (未处理), but 备注 receives the state the row has when the
// lock replaces it (已处理).
TEST_F(LockWindows, TheKeptStateIsTheOneTheLockReplacesWhenItChangedMeanwhile) {
  // The lock window saw ZY2 held, then another workstation processed it: the
  // state kept for the unlock is the processed one.
  Exec("update list_zydj set [状态]='已处理' where [住院号]='ZY2'");
  EXPECT_EQ(vx::LockRegistration(db_, "ZY2", "未处理"), vx::RegistrationLockResult::Done);
  EXPECT_EQ(Registration("ZY2", "状态"), "已锁定");
  EXPECT_EQ(Registration("ZY2", "备注"), "已处理");
}

// ZY9 has no registration: the lock row is still stored and reported as locked, and no
// registration becomes 已锁定.
TEST_F(LockWindows, ATypedNumberWithoutRegistrationStoresOnlyTheLock) {
  Lock("ZY9", "");
  EXPECT_EQ(TakeMessages(), Messages{kLocked});
  EXPECT_EQ(Count("list_zysd"), "1");
  EXPECT_EQ(Count("list_zydj where [状态]='已锁定'"), "0");
  EXPECT_EQ(Registration("ZY9", "状态"), "<none>");
}

// An empty 住院号 refuses the save in both windows, and text already typed in the lock window is
// kept.
TEST_F(LockWindows, RequiredFieldsKeepTheDocumentInTheWindow) {
  vx::InpatientLockWindow lock;
  ASSERT_TRUE(lock.create());
  lock.setFieldText("说明", "x");
  Click(lock, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号不能为空，谢谢！"});
  EXPECT_EQ(lock.fieldText("说明"), "x");
  vx::InpatientUnlockWindow unlock;
  ASSERT_TRUE(unlock.create());
  Click(unlock, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:住院号不能为空，请核对，谢谢！"});

  // A form without its numbering row has no number and cannot be stored.
  Exec("delete from setup_biaodan where [表单名称]='住院锁定'");
  vx::InpatientLockWindow unnumbered;
  ASSERT_TRUE(unnumbered.create());
  EXPECT_EQ(unnumbered.fieldText("住院锁定号"), "");
  unnumbered.setFieldText("住院号", "ZY1");
  Click(unnumbered, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院锁定号不能为空，谢谢！"});
  EXPECT_EQ(Registration("ZY1", "状态"), "已处理");
}

// ZY1 has two locks, SD2 being the later by both date and insertion; the lookup shows SD2's reason
// and its date in the unpadded, date-only form.
TEST_F(LockWindows, UnlockLookupShowsTheNewestLockAndRefusesAnUnlockedRegistration) {
  Exec("insert into list_zysd ([住院锁定号],[锁定日期],[住院号],[锁定原因]) values "
       "('SD1','2026-1-2','ZY1','旧原因')");
  Exec("insert into list_zysd ([住院锁定号],[锁定日期],[住院号],[锁定原因]) values "
       "('SD2','2026-02-03 10:00:00','ZY1','新原因')");
  Exec("update list_zydj set [状态]='已锁定',[备注]='已处理' where [住院号]='ZY1'");
  vx::InpatientUnlockWindow unlock;
  ASSERT_TRUE(unlock.create());
  pick_ = "3|ZY1|";
  Click(unlock, "按钮1");
  EXPECT_EQ(unlock.fieldText("锁定日期"), "2026-2-3");
  EXPECT_EQ(unlock.fieldText("锁定原因"), "新原因");

  // Not locked: refused, the number stays and the other patient's lock goes.
  pick_ = "4|ZY2|";
  Click(unlock, "按钮1");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院业务不是锁定状态！谢谢！"});
  EXPECT_EQ(unlock.fieldText("住院号"), "ZY2");
  EXPECT_EQ(unlock.fieldText("锁定原因"), "");
  Click(unlock, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kNotLocked});
  EXPECT_EQ(Count("list_zyjs"), "0");
  EXPECT_EQ(Registration("ZY2", "状态"), "未处理");

  // Nothing chosen: the window stays as it was.
  pick_ = "0|||";
  Click(unlock, "按钮1");
  EXPECT_TRUE(TakeMessages().empty());
}

// The registration is set back by hand so a second save has something to lock, and the clock moves
// to the next day.
TEST_F(LockWindows, AnOpenedLockIsPrintedAndProcessedAgainUnderItsNumber) {
  Lock("ZY1", "欠费");
  EXPECT_EQ(TakeMessages(), Messages{kLocked});
  Exec("update list_zydj set [状态]='已处理',[备注]='' where [住院号]='ZY1'");
  const std::string id = Value("select * from list_zysd", "ID");

  vx::SetLocalClock([] { return vx::DateTime{2026, 3, 6, 9, 0, 0}; });
  vx::InpatientLockWindow lock;
  ASSERT_TRUE(lock.create());
  // 按钮4 opens a stored lock by the answer "ID|number", here the one row of list_zysd.
  pick_ = id + "|SD2603050001|";
  Click(lock, "按钮4");
  EXPECT_EQ(picked_.back(), "住院锁定");
  EXPECT_EQ(lock.fieldText("住院号"), "ZY1");
  EXPECT_EQ(lock.fieldText("锁定原因"), "欠费");
  // The stored date-only 锁定日期 shows here with padding and a midnight time.
  EXPECT_EQ(lock.fieldText("锁定日期"), "2026-03-05 00:00:00");
  Click(lock, "按钮6");
  EXPECT_EQ(printed_, Messages{"住院锁定|SD2603050001"});
  lock.setFieldText("说明", "再次锁定");
  // Saving an opened document updates its row under the same number: still one row, with the new
  // 说明 and the new clock time in 锁定时间.
  Click(lock, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kLocked});
  EXPECT_EQ(Count("list_zysd"), "1");
  EXPECT_EQ(Value("select * from list_zysd", "说明"), "再次锁定");
  EXPECT_EQ(Value("select * from list_zysd", "锁定时间"), "2026-03-06 09:00:00");
  EXPECT_EQ(Registration("ZY1", "状态"), "已锁定");
  EXPECT_EQ(vx::Globals().documentStored, 0);
}

TEST_F(LockWindows, AFailedDocumentWriteLeavesTheRegistrationAsItWas) {
  // With list_zysd dropped the document write fails: an "error:" message comes first, no success
  // message follows, the registration is not changed and the typed number stays in the window.
  Exec("drop table list_zysd");
  vx::InpatientLockWindow lock;
  ASSERT_TRUE(lock.create());
  lock.setFieldText("住院号", "ZY1");
  Click(lock, "按钮5");
  const Messages seen = TakeMessages();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().rfind("error:", 0), 0u) << seen.front();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kLocked), 0);
  EXPECT_EQ(Registration("ZY1", "状态"), "已处理");
  EXPECT_EQ(Registration("ZY1", "备注"), "");
  // The document stays in the window, nothing typed is lost.
  EXPECT_EQ(lock.fieldText("住院号"), "ZY1");

  // ZY2 is locked by hand with 未处理 kept in 备注; with list_zyjs dropped the unlock reports no
  // success and leaves both columns as they were.
  Exec("update list_zydj set [状态]='已锁定',[备注]='未处理' where [住院号]='ZY2'");
  Exec("drop table list_zyjs");
  vx::InpatientUnlockWindow unlock;
  ASSERT_TRUE(unlock.create());
  unlock.setFieldText("住院号", "ZY2");
  Click(unlock, "按钮5");
  const Messages unlockSeen = TakeMessages();
  EXPECT_EQ(std::count(unlockSeen.begin(), unlockSeen.end(), kUnlocked), 0);
  EXPECT_EQ(Registration("ZY2", "状态"), "已锁定");
  EXPECT_EQ(Registration("ZY2", "备注"), "未处理");
}

}  // namespace
