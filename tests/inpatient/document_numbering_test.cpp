// Claiming document numbers under the number lock, on the engine chosen by
// VX_TEST_ENGINE. Two connections stand for two workstations; the random
// wait is a seam through which a test lets the other workstation act at the
// worst moment.
#include <gtest/gtest.h>

#include <set>

#include "inpatient/document_numbering.h"
#include "inpatient/module_globals.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/settings.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/test_engine.h"

namespace {

using vx::Quote;

class DocumentNumbering : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(vx::ConnectDatabase(a_), 1) << vx::LastDatabaseMessage(a_);
    ASSERT_EQ(vx::ConnectDatabase(b_), 1) << vx::LastDatabaseMessage(b_);
    vx::SetLocalClock([] { return vx::DateTime{2024, 3, 5, 9, 0, 0}; });
    vx::SeedNumberingRandom(7);
    vx::SetNumberingWait([this](int ms) {
      waits_.push_back(ms);
      if (duringWait_) std::exchange(duringWait_, nullptr)();
    });
    vx::SetNumberLockWaiter([this] { ++waiterRuns_; });
    vx::ResetModuleGlobals();
    Exec("insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],[日],[流水位数],[流水],"
         "[当前获取帐号],[获取时间]) values ('押金收取','list_yjsq','YS','Y','Y','Y','4','7','','')");
    Exec("insert into system_password ([登陆名],[角色策略]) values ('tester','收费员')");
  }
  void TearDown() override {
    vx::SetLocalClock(nullptr);
    vx::SetNumberingWait(nullptr);
    vx::SetNumberLockWaiter(nullptr);
  }

  void Exec(const std::string& sql) { ASSERT_TRUE(vx::RunStatement(a_, sql).ok) << sql; }
  std::string Field(const std::string& table, const std::string& field,
                    const std::string& condition) {
    return vx::test::Reached(vx::SelectField(a_, table, field, condition));
  }
  std::string FormSerial() { return Field("setup_biaodan", "流水", "[表单名称]='押金收取'"); }
  // Moves the form's lock time `seconds` before the server's now.
  void AgeLock(int seconds) {
    const vx::DateTime now = *vx::test::Reached(vx::ServerDateTime(a_));
    const long long t = vx::DaysFromCivil(now.year, now.month, now.day) * 86400LL +
                        now.hour * 3600 + now.minute * 60 + now.second - seconds;
    vx::DateTime then = vx::CivilFromDays(t / 86400);
    then.hour = static_cast<int>(t % 86400 / 3600);
    then.minute = static_cast<int>(t % 3600 / 60);
    then.second = static_cast<int>(t % 60);
    Exec("update setup_biaodan set [获取时间]=" + Quote(vx::DateTimeText(then)) +
         " where [表单名称]='押金收取'");
  }
  // A full claim as a save makes it: the number, then the serial.
  std::string ClaimAndCommit(vx::DatabaseRef& db) {
    const std::string number = vx::test::Reached(vx::NextDocumentNumber(db, "押金收取", 1));
    if (!number.empty()) vx::CommitDocumentSerial(db, "押金收取");
    return number;
  }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef a_, b_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
  std::vector<int> waits_;
  std::function<void()> duringWait_;
  int waiterRuns_ = 0;
};

TEST_F(DocumentNumbering, PreviewShowsTheNextNumberAndWritesNothing) {
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "押金收取")), "YS2403050007");
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(b_, "押金收取", 0)), "YS2403050007");
  EXPECT_EQ(Field("setup_biaodan", "获取时间", "[表单名称]='押金收取'"), "");
  EXPECT_EQ(FormSerial(), "7");
  EXPECT_TRUE(waits_.empty());
  // A form without a rule row numbers nothing the windows would accept.
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "没有的表单")), "");
}

TEST_F(DocumentNumbering, ClaimTakesTheLockAndCommitAdvancesTheSerial) {
  EXPECT_EQ(ClaimAndCommit(a_), "YS2403050007");
  EXPECT_EQ(Field("setup_biaodan", "当前获取帐号", "[表单名称]='押金收取'"), "tester");
  const std::string lockTime = Field("setup_biaodan", "获取时间", "[表单名称]='押金收取'");
  ASSERT_TRUE(vx::ParseDateText(lockTime).has_value()) << lockTime;
  EXPECT_EQ(FormSerial(), "8");
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_GE(waits_[0], 1);
  EXPECT_LE(waits_[0], 200);
  EXPECT_EQ(waiterRuns_, 0);
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "押金收取")), "YS2403050008");
}

TEST_F(DocumentNumbering, HeldLockSendsTheClaimToTheWaiterAndReturnsItsResult) {
  ASSERT_EQ(ClaimAndCommit(a_), "YS2403050007");
  // Within the lease, the other workstation (and the same user too) waits.
  vx::Globals().numberRetry.result = "left over from an earlier countdown";
  EXPECT_EQ(ClaimAndCommit(b_), "");
  EXPECT_EQ(waiterRuns_, 1);
  EXPECT_EQ(vx::Globals().numberRetry.formName, "押金收取");
  EXPECT_EQ(vx::Globals().numberRetry.database, &b_);

  // The waiter retries (as the countdown does at its end) once the lease lapsed.
  vx::SetNumberLockWaiter([this] {
    ++waiterRuns_;
    AgeLock(5);
    vx::Globals().numberRetry.result = vx::test::Reached(
        vx::NextDocumentNumber(*vx::Globals().numberRetry.database, vx::Globals().numberRetry.formName, 1));
  });
  EXPECT_EQ(ClaimAndCommit(b_), "YS2403050008");
  EXPECT_EQ(waiterRuns_, 2);
  EXPECT_EQ(FormSerial(), "9");
}

TEST_F(DocumentNumbering, ClaimMadeWhileTheWaiterRunsDoesNotStartAnother) {
  ASSERT_EQ(ClaimAndCommit(a_), "YS2403050007");
  std::string retried = "unset";
  vx::SetNumberLockWaiter([&] {
    ++waiterRuns_;
    EXPECT_TRUE(vx::IsNumberLockWaiterRunning());
    retried = vx::test::Reached(vx::NextDocumentNumber(b_, "押金收取", 1));  // lock still held
  });
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(b_, "押金收取", 1)), "");
  EXPECT_EQ(retried, "");
  EXPECT_EQ(waiterRuns_, 1);
  EXPECT_FALSE(vx::IsNumberLockWaiterRunning());
}

TEST_F(DocumentNumbering, LapsedLockIsTakenAgain) {
  ASSERT_EQ(ClaimAndCommit(a_), "YS2403050007");
  AgeLock(4);
  EXPECT_EQ(ClaimAndCommit(b_), "YS2403050008");
  EXPECT_EQ(waiterRuns_, 0);
  // A lock written far ahead of the server's clock does not block for good.
  AgeLock(-3600);
  EXPECT_EQ(ClaimAndCommit(a_), "YS2403050009");
  EXPECT_EQ(waiterRuns_, 0);
}

TEST_F(DocumentNumbering, TheLockKeepsTheServersTimeToTheMillisecond) {
  const std::string before = vx::test::Reached(vx::ServerLockTime(a_));
  ASSERT_EQ(before.size(), 23u) << before;  // "2024-03-05 10:00:00.123"
  EXPECT_EQ(before[19], '.');
  ASSERT_EQ(ClaimAndCommit(a_), "YS2403050007");
  const std::string stored = Field("setup_biaodan", "获取时间", "[表单名称]='押金收取'");
  EXPECT_EQ(stored.size(), 23u) << stored;
  EXPECT_GE(stored, before);
  EXPECT_TRUE(vx::IsNumberLockHeld(stored, vx::test::Reached(vx::ServerLockTime(b_))));
  EXPECT_EQ(ClaimAndCommit(b_), "");  // held: the claim waits (here: gives up)
  EXPECT_EQ(waiterRuns_, 1);
}

TEST_F(DocumentNumbering, ASerialAdvancesOnlyFromTheOneItsNumberWasBuiltFrom) {
  const std::optional<vx::ClaimedNumber> claim = vx::ClaimDocumentNumber(a_, "押金收取");
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->number, "YS2403050007");
  EXPECT_EQ(claim->serial, "7");
  EXPECT_EQ(vx::AdvanceClaimedSerial(b_, "押金收取", *claim), vx::SerialAdvance::Advanced);
  EXPECT_EQ(FormSerial(), "8");
  // The same claim again: its number is taken, the serial is left alone.
  EXPECT_EQ(vx::AdvanceClaimedSerial(a_, "押金收取", *claim), vx::SerialAdvance::Moved);
  EXPECT_EQ(FormSerial(), "8");
  // A group without its serial row numbers the same each time by rule.
  Exec("insert into setup_biaodan_z_js ([角色策略],[业务名称],[分组号]) values ('收费员','押金收取','B')");
  AgeLock(5);
  const std::optional<vx::ClaimedNumber> fixed = vx::ClaimDocumentNumber(a_, "押金收取");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->number, "B.YS2403050000");
  EXPECT_EQ(vx::AdvanceClaimedSerial(a_, "押金收取", *fixed), vx::SerialAdvance::NoRow);
}

TEST_F(DocumentNumbering, UnreadableServerTimeIsAnErrorNotAHeldLock) {
  vx::CloseDatabase(b_);
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(b_, "押金收取", 1)), "");
  EXPECT_EQ(waiterRuns_, 0);
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].text, "您好，无法读取数据库服务器的时间，不能获取单据号！谢谢！");
  EXPECT_EQ(Field("setup_biaodan", "获取时间", "[表单名称]='押金收取'"), "");
}

TEST_F(DocumentNumbering, ClaimOnAFormWithoutARowDoesNotWait) {
  // No row means no lock to wait for: the claim numbers from the empty rule
  // (which the windows' required-field checks refuse) instead of waiting in
  // a countdown that could never end.
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "没有的表单", 1)), "");
  EXPECT_EQ(waiterRuns_, 0);
  EXPECT_EQ(vx::LastNumberLockOutcome(), vx::NumberLockOutcome::NoForm);
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(DocumentNumbering, OnlyOneOfTwoWorkstationsThatSawTheLockFreeTakesIt) {
  const std::string seenByA = vx::test::Reached(vx::ReadNumberLockTime(a_, "押金收取"));
  const std::string seenByB = vx::test::Reached(vx::ReadNumberLockTime(b_, "押金收取"));
  const vx::DateTime now = *vx::test::Reached(vx::ServerDateTime(a_));
  EXPECT_TRUE(vx::WriteNumberLock(a_, "押金收取", "tester", now, seenByA));
  EXPECT_FALSE(vx::WriteNumberLock(b_, "押金收取", "other", now, seenByB));
  EXPECT_EQ(Field("setup_biaodan", "当前获取帐号", "[表单名称]='押金收取'"), "tester");
}

TEST_F(DocumentNumbering, ClaimThatLosesTheRaceDuringItsWaitFindsTheLockHeld) {
  // B reads the server time, and while it waits A claims and saves.
  std::string numberOfA;
  duringWait_ = [&] {
    vx::SetNumberingWait([this](int ms) { waits_.push_back(ms); });
    numberOfA = ClaimAndCommit(a_);
  };
  EXPECT_EQ(ClaimAndCommit(b_), "");
  EXPECT_EQ(numberOfA, "YS2403050007");
  EXPECT_EQ(waiterRuns_, 1);
  EXPECT_EQ(FormSerial(), "8");
}

TEST_F(DocumentNumbering, TwoWorkstationsTakingTurnsGetDistinctSerials) {
  std::set<std::string> numbers;
  for (int i = 0; i < 6; ++i) {
    vx::DatabaseRef& db = i % 2 ? b_ : a_;
    const std::string number = ClaimAndCommit(db);
    ASSERT_FALSE(number.empty()) << i;
    EXPECT_TRUE(numbers.insert(number).second) << number;
    AgeLock(5);
  }
  EXPECT_EQ(FormSerial(), "13");
}

TEST_F(DocumentNumbering, SerialIsCommittedByCompareAndSwap) {
  EXPECT_FALSE(vx::CompareAndSetSerial(b_, "押金收取", "", "6", "7"));  // stale
  EXPECT_EQ(FormSerial(), "7");
  EXPECT_TRUE(vx::CompareAndSetSerial(a_, "押金收取", "", "7", "8"));
  // A commit reads the serial afresh: it continues from what the other
  // workstation wrote instead of writing an old value back.
  vx::CommitDocumentSerial(b_, "押金收取");
  EXPECT_EQ(FormSerial(), "9");
}

TEST_F(DocumentNumbering, ConcurrentCommitsLoseNoAdvance) {
  // Two workstations advancing the same serial at the same time: the other
  // one advances it between each read of this one and its write, and every
  // advance that lost the compare-and-swap is retried on the fresh value.
  constexpr int kEach = 20;
  bool interrupt = false;
  vx::SetWriteHook([&](vx::DatabaseRef& db, const std::string& table) {
    if (!interrupt || &db != &a_ || table != "setup_biaodan") return;
    interrupt = false;
    vx::CommitDocumentSerial(b_, "押金收取");
  });
  for (int i = 0; i < kEach; ++i) {
    interrupt = true;
    vx::CommitDocumentSerial(a_, "押金收取");
    EXPECT_FALSE(interrupt) << i;  // the other workstation came in between
  }
  vx::SetWriteHook(nullptr);
  EXPECT_EQ(FormSerial(), std::to_string(7 + 2 * kEach));
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(DocumentNumbering, RoleGroupTakesItsOwnSerial) {
  Exec("insert into setup_biaodan_z_js ([角色策略],[业务名称],[分组号]) values ('收费员','押金收取','A')");
  Exec("insert into setup_biaodan_z ([业务名称],[分组号],[流水]) values ('押金收取','A','41')");
  EXPECT_EQ(vx::test::Reached(vx::RoleNumberGroup(a_, "押金收取")), "A");
  EXPECT_EQ(ClaimAndCommit(a_), "A.YS2403050041");
  EXPECT_EQ(Field("setup_biaodan_z", "流水", "[分组号]='A'"), "42");
  EXPECT_EQ(FormSerial(), "7");

  // A group stored with its dot numbers the same.
  Exec("update setup_biaodan_z_js set [分组号]='A.'");
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "押金收取")), "A.YS2403050042");

  // A group without its serial row: zeros, and nothing to advance.
  Exec("update setup_biaodan_z_js set [分组号]='B'");
  AgeLock(5);
  EXPECT_EQ(ClaimAndCommit(a_), "B.YS2403050000");
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "押金收取")), "B.YS2403050000");
}

TEST_F(DocumentNumbering, AdministratorHasNoGroup) {
  Exec("insert into setup_biaodan_z_js ([角色策略],[业务名称],[分组号]) values ('管理员','押金收取','A')");
  const std::string admin = vx::LoadSecuritySettings().adminLogin;
  ASSERT_FALSE(admin.empty());
  folder_.WriteUserInfo(admin);
  EXPECT_EQ(vx::test::Reached(vx::RoleNumberGroup(a_, "押金收取")), "");
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "押金收取")), "YS2403050007");
  // A role stored as 管理员 for an ordinary login has no group either.
  folder_.WriteUserInfo("boss");
  Exec("insert into system_password ([登陆名],[角色策略]) values ('boss','管理员')");
  EXPECT_EQ(vx::test::Reached(vx::RoleNumberGroup(a_, "押金收取")), "");
}

}  // namespace
