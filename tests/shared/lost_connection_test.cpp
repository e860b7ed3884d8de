// A window's connection whose server went away, run on the engine chosen by
// VX_TEST_ENGINE: the session ended from another connection (on SQLite,
// which has no server, the connection dropped under the window where the
// driver allows it), the server restarted between two reads, and a save
// while the server is stopped. The window's DatabaseRef stays the same
// throughout, as an open window's does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/write_action.h"
#include "tests/support/answer_cutter.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/test_engine.h"

namespace {

using vx::Quote;

class LostConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
    ASSERT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('a','1')"), 1);
  }

  bool OnServer() const { return folder_.engine() != "sqlite"; }

  // "" also when the database could not be reached.
  std::string Value(const std::string& item) {
    return vx::SelectFieldByKey(db_, "system_info", "项目值", "项目", item).valueOr("");
  }
  // Read on a connection of its own, as another workstation sees the table.
  std::string Stored(const std::string& item) {
    vx::DatabaseRef other;
    if (vx::ConnectDatabase(other) != 1) return "(no connection)";
    return vx::test::Reached(vx::CountRecords(other, "system_info", "[项目]=" + Quote(item))) + ":" +
           vx::test::Reached(vx::SelectFieldByKey(other, "system_info", "项目值", "项目", item));
  }
  vx::WriteActionResult Save(const std::string& item, const std::string& value) {
    return vx::RunWriteAction(db_, [&] {
      return vx::WriteStep::Written(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values (" +
                                                                           Quote(item) + "," + Quote(value) + ")") == 1);
    });
  }

  vx::test::EngineFolder folder_{vx::test::TestServer::Restartable};
  vx::DatabaseRef db_;  // the connection of an open window
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
};

TEST_F(LostConnection, EveryKindOfReadAfterTheSessionEndedGivesTheRightValue) {
  if (!OnServer()) GTEST_SKIP() << "a connection that keeps prepared statements cannot be dropped on SQLite";
  const std::string prepared = "select [项目值] from system_info where [项目]=?";
  const std::string following = "select count(*) from system_info";
  struct Read {
    const char* name;
    std::function<std::string()> read;
  } reads[] = {
      {"SelectFieldByKey", [&] { return Value("a"); }},
      {"CountRecords", [&] { return vx::test::Reached(vx::CountRecords(db_, "system_info")); }},
      {"RunPreparedQuery",
       [&] { return vx::test::Reached(vx::RunPreparedQuery(db_, prepared, {"a"})).text(size_t{0}); }},
      {"RunPreparedWithQuery",
       [&] {
         std::string between, rows;
         const vx::QueryResult r = vx::test::Reached(vx::RunPreparedWithQuery(
             db_, prepared, {"a"},
             [&](const vx::QueryResult& p) { between = vx::test::Reached(p).text(size_t{0}); }, following,
             nullptr, [&](std::vector<vx::FieldValue>& f) {
               rows += f[0].value_or("NULL");
               return true;
             }));
         return r.ok() ? between + "," + rows : "failed: " + r.message();
       }},
      {"RunQueries",
       [&] {
         const std::vector<vx::QueryResult> r = vx::test::Reached(
             vx::RunQueries(db_, {prepared.substr(0, prepared.find('?')) + "'a'", following}));
         return r[0].text(size_t{0}) + "," + r[1].text(size_t{0});
       }},
  };
  const std::string expected[] = {"1", "1", "1", "1,1", "1,1"};
  for (size_t i = 0; i < std::size(reads); ++i) {
    SCOPED_TRACE(reads[i].name);
    // Each read has run on the connection before: what it prepared there
    // belonged to the old connection.
    ASSERT_EQ(reads[i].read(), expected[i]);
    ASSERT_TRUE(vx::test::LoseConnection(folder_, db_));
    EXPECT_EQ(reads[i].read(), expected[i]);
    EXPECT_FALSE(vx::ConnectionLost(db_));
  }
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(LostConnection, AReadAfterTheServerRestartedGivesTheRightValue) {
  if (!OnServer()) GTEST_SKIP() << "no server to restart";
  const std::string prepared = "select [项目值] from system_info where [项目]=?";
  ASSERT_EQ(Value("a"), "1");
  ASSERT_EQ(vx::test::Reached(vx::RunPreparedQuery(db_, prepared, {"a"})).text(size_t{0}), "1");
  ASSERT_TRUE(folder_.RestartServer());
  EXPECT_EQ(Value("a"), "1");
  EXPECT_EQ(vx::test::Reached(vx::RunPreparedQuery(db_, prepared, {"a"})).text(size_t{0}), "1");
  ASSERT_TRUE(folder_.RestartServer());
  EXPECT_EQ(vx::test::Reached(vx::RunPreparedQuery(db_, prepared, {"a"})).text(size_t{0}), "1");
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(LostConnection, ASaveDuringAnOutageFailsAndWritesNothingAndTheNextSaveWorks) {
  if (!OnServer()) GTEST_SKIP() << "no server to stop";
  ASSERT_TRUE(folder_.StopServer());
  // While the server is away reads give nothing and the connection says so.
  EXPECT_EQ(Value("a"), "");
  EXPECT_TRUE(vx::ConnectionLost(db_));
  EXPECT_EQ(Save("b", "2"), vx::WriteActionResult::Failed);
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].what, "error");
  ASSERT_TRUE(folder_.StartServer());
  EXPECT_EQ(Stored("b"), "0:");
  EXPECT_EQ(Save("b", "2"), vx::WriteActionResult::Committed);
  EXPECT_EQ(Stored("b"), "1:2");
  EXPECT_EQ(Value("a"), "1");
  EXPECT_EQ(port_.entries.size(), 1u);
}

TEST_F(LostConnection, ASaveWhoseConnectionIsLostMidwayWritesNothingAndTheNextSaveWorks) {
  // SQLite cannot drop a connection inside its transaction.
  if (!OnServer()) GTEST_SKIP() << "the connection cannot be lost inside a transaction";
  bool lost = false;
  vx::SetWriteHook([&](vx::DatabaseRef& db, const std::string& table) {
    if (lost || &db != &db_ || table != "system_info") return;
    lost = true;
    ASSERT_TRUE(vx::test::LoseConnection(folder_, db));
  });
  const vx::WriteActionResult first = vx::RunWriteAction(db_, [&] {
    // A read inside the action that finds the connection lost is not run
    // again on a new one: the action fails.
    const bool written = vx::UpdateRecords(db_, "system_info", "[项目值]='9'", "[项目]='a'") == 1;
    return vx::WriteStep::Written(written && Value("a") == "9");
  });
  vx::SetWriteHook(nullptr);
  ASSERT_TRUE(lost);
  EXPECT_EQ(first, vx::WriteActionResult::Failed);
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].what, "error");
  EXPECT_EQ(Stored("a"), "1:1");
  EXPECT_EQ(Save("c", "3"), vx::WriteActionResult::Committed);
  EXPECT_EQ(Stored("c"), "1:3");
  EXPECT_EQ(port_.entries.size(), 1u);
}

TEST_F(LostConnection, AStatementTheEngineRefusesLeavesTheConnectionAsItIs) {
  // The session stays the same one: nothing is opened again for a failure
  // that is not a lost connection.
  const std::string session = folder_.engine() == "postgresql" ? "select pg_backend_pid()"
                              : folder_.engine() == "mariadb"  ? "select connection_id()"
                                                               : "select 1";
  const std::string before = vx::test::Reached(vx::RunQuery(db_, session)).text(size_t{0});
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(vx::test::Reached(vx::RunQuery(db_, "select * from no_such_table")).ok());
  EXPECT_FALSE(vx::RunStatement(db_, "update no_such_table set [a]='1'").ok);
  EXPECT_FALSE(vx::RunStatement(db_, "insert into system_info ([ID],[项目]) select [ID],'x' from system_info").ok);
  EXPECT_FALSE(vx::ConnectionLost(db_));
  EXPECT_EQ(vx::test::Reached(vx::RunQuery(db_, session)).text(size_t{0}), before);
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(LostConnection, AWriteThatFindsTheConnectionLostFailsAndTheNextOneRunsOnANewConnection) {
  ASSERT_TRUE(vx::test::LoseConnection(folder_, db_));
  // A write is sent again only when the driver said that nothing of it ran
  // (PostgreSQL's "terminating connection", SQLite's "connection not open");
  // when it may have reached the engine (MariaDB's "lost connection during
  // query") it is reported, never sent a second time.
  const bool nothingRanSaid = folder_.engine() != "mariadb";
  EXPECT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('d','4')"), nothingRanSaid ? 1 : 0);
  ASSERT_EQ(port_.entries.size(), nothingRanSaid ? 0u : 1u);
  if (!nothingRanSaid) {
    EXPECT_EQ(Stored("d"), "0:");
    EXPECT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('d','4')"), 1);
  }
  EXPECT_EQ(Stored("d"), "1:4");
  EXPECT_EQ(port_.entries.size(), nothingRanSaid ? 0u : 1u);
}

// A statement an operator types goes through RunQuery as any query; one
// that writes is never sent again when it may have run, whatever its text,
// and a read is read again. A write whose connection had gone before it was
// sent runs once where the driver says that nothing ran; one that the server
// ran and whose answer was lost on the way back (cut off by a relay) is
// never sent again: the count goes up once each time.
TEST_F(LostConnection, AQueryThatWritesIsNeverSentTwiceAndAReadIsReadAgain) {
  ASSERT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('n','0')"), 1);
  const std::string bump = "update system_info set [项目值]=" +
                           std::string(OnServer() ? "cast(cast([项目值] as integer)+1 as varchar(10))"
                                                  : "[项目值]+1") +
                           " where [项目]='n'";
  const vx::Resend resends[] = {vx::Resend::IfRead, vx::Resend::IfNothingRan};
  // Whether the statement ran and answered (an answer lost with the
  // connection is no answer).
  auto answered = [&](vx::DatabaseRef& db, vx::Resend resend) {
    const vx::QueryResult result = vx::RunQuery(db, bump, vx::kAllRows, resend);
    return !result.unreachable() && result.ok();
  };
  for (const vx::Resend resend : resends) {
    const std::string before = Value("n");
    ASSERT_TRUE(vx::test::LoseConnection(folder_, db_));
    const bool ran = answered(db_, resend);
    EXPECT_EQ(vx::TextToNumber(Value("n")), vx::TextToNumber(before) + (ran ? 1 : 0));
    EXPECT_EQ(ran, folder_.engine() != "mariadb");
  }
  ASSERT_TRUE(vx::test::LoseConnection(folder_, db_));
  EXPECT_EQ(vx::test::Reached(vx::RunQuery(db_, "\n  select [项目值] from system_info where [项目]='a'")).text(size_t{0}), "1");
  EXPECT_TRUE(port_.entries.empty());
  if (!OnServer()) return;

  vx::test::AnswerCutter cutter(folder_.settings().port);
  ASSERT_FALSE(cutter.port().empty());
  vx::test::ServerSettings relayed = folder_.settings();
  relayed.port = cutter.port();
  vx::DatabaseRef window;
  ASSERT_TRUE(vx::OpenDatabase(window, vx::test::ServerConnectionString(folder_.engine(), relayed)))
      << vx::LastDatabaseMessage(window);
  // The cut is made ready on an open connection: opening one again is
  // answered too.
  auto cutNextAnswer = [&] {
    const vx::QueryResult open = vx::RunQuery(window, "select 1");
    return !open.unreachable() && open.ok() && cutter.CutNextAnswer();
  };
  for (const vx::Resend resend : resends) {
    const double before = vx::TextToNumber(Value("n"));
    ASSERT_TRUE(cutNextAnswer());
    EXPECT_FALSE(answered(window, resend));
    EXPECT_EQ(vx::TextToNumber(Value("n")), before + 1) << vx::LastDatabaseMessage(window);
  }
  ASSERT_TRUE(cutNextAnswer());
  const vx::QueryResult read = vx::RunQuery(window, "select [项目值] from system_info where [项目]='a'");
  ASSERT_FALSE(read.unreachable()) << read.message();
  EXPECT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.text(size_t{0}), "1");
  EXPECT_TRUE(port_.entries.empty());
}

TEST(ReadsOnly, OnlyASelectCountsAsARead) {
  EXPECT_TRUE(vx::ReadsOnly("select 1"));
  EXPECT_TRUE(vx::ReadsOnly("\n ( SELECT * from t)"));
  EXPECT_TRUE(vx::ReadsOnly("Select"));
  EXPECT_FALSE(vx::ReadsOnly("selection"));
  EXPECT_FALSE(vx::ReadsOnly("update t set x=x+1"));
  EXPECT_FALSE(vx::ReadsOnly("insert into t select 1"));
  EXPECT_FALSE(vx::ReadsOnly("-- select\nupdate t set x=1"));
  EXPECT_FALSE(vx::ReadsOnly(""));
}

// The system's own marks (a login's online state, its heartbeat) are sent
// again on the connection opened again after a restart; the exit's offline
// mark is one of them.
TEST_F(LostConnection, TheSystemsOwnMarksAreSentAgainAfterTheServerRestarted) {
  if (!OnServer()) GTEST_SKIP() << "no server to restart";
  for (const char* value : {"2", "3"}) {
    ASSERT_TRUE(folder_.RestartServer());
    EXPECT_EQ(vx::UpdateMarks(db_, "system_info", std::string("[项目值]='") + value + "'", "[项目]='a'"), 1);
    EXPECT_EQ(Stored("a"), std::string("1:") + value);
  }
  EXPECT_TRUE(port_.entries.empty());
}

// While the server is away a read's result says that it could not reach the
// server, and says nothing more: it refuses to be read (as an empty result,
// or as any value) until asked whether it reached the server, and no read
// shows anything itself. Once the server is back the same reads answer.
TEST_F(LostConnection, AReadDuringAnOutageIsNoAnswerUntilAsked) {
  if (!OnServer()) GTEST_SKIP() << "no server to stop";
  GTEST_FLAG_SET(death_test_style, "fast");
  ASSERT_TRUE(folder_.StopServer());
  const vx::QueryResult rows = vx::RunQuery(db_, "select * from system_info");
  const vx::Answer<std::string> value = vx::SelectFieldByKey(db_, "system_info", "项目值", "项目", "a");
  EXPECT_DEATH(rows.ok(), "read rule broken");
  EXPECT_DEATH(rows.atEnd(), "read rule broken");
  EXPECT_DEATH(value.value(), "read rule broken");
  EXPECT_TRUE(rows.unreachable());
  EXPECT_FALSE(rows.ok());
  EXPECT_TRUE(value.unreachable());
  EXPECT_DEATH(value.value(), "read rule broken");
  EXPECT_EQ(value.valueOr("stand-in"), "stand-in");
  ASSERT_TRUE(folder_.StartServer());
  EXPECT_FALSE(vx::RunQuery(db_, "select * from system_info").unreachable());
  const vx::Answer<std::string> again = vx::SelectFieldByKey(db_, "system_info", "项目值", "项目", "a");
  EXPECT_FALSE(again.unreachable());
  EXPECT_EQ(again.value(), "1");
  EXPECT_TRUE(port_.entries.empty());
}

// A write action whose connection went while the window was idle begins on
// a new connection before anything is written (the begin asks the server),
// so that its first press is stored on every engine.
TEST_F(LostConnection, TheFirstSaveAfterAnIdleLossIsStored) {
  ASSERT_TRUE(vx::test::LoseConnection(folder_, db_));
  EXPECT_EQ(Save("e", "5"), vx::WriteActionResult::Committed);
  EXPECT_EQ(Stored("e"), "1:5");
  if (OnServer()) {
    ASSERT_TRUE(folder_.RestartServer());
    EXPECT_EQ(Save("f", "6"), vx::WriteActionResult::Committed);
    EXPECT_EQ(Stored("f"), "1:6");
  }
  EXPECT_TRUE(port_.entries.empty());
}

// The connection goes after the server committed, before its answer came:
// the action looks for what it wrote on the connection opened again and
// counts as stored. When the server cannot be reached to look, the action
// says that its result is not known yet.
TEST_F(LostConnection, ACommitWhoseAnswerWasLostIsLookedForAndCountsAsStored) {
  auto saveChecked = [&](const std::string& item) {
    return vx::RunWriteAction(
        db_,
        [&] {
          return vx::WriteStep::Written(
              vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values (" + Quote(item) + ",'7')") == 1);
        },
        [&] {
          const vx::Answer<std::string> n = vx::CountRecords(db_, "system_info", "[项目]=" + Quote(item));
          if (n.unreachable()) return vx::StoredLook::Unreachable;
          if (n.value().empty()) return vx::StoredLook::Failed;
          return n.value() == "1" ? vx::StoredLook::Stored : vx::StoredLook::NotStored;
        });
  };
  bool lose = true;
  vx::SetCommittedHook([&](vx::DatabaseRef& db) {
    if (!lose || &db != &db_) return false;
    lose = false;
    EXPECT_TRUE(vx::test::LoseConnection(folder_, db));
    return true;
  });
  EXPECT_EQ(saveChecked("g"), vx::WriteActionResult::Committed);
  EXPECT_EQ(Stored("g"), "1:7");
  EXPECT_TRUE(port_.entries.empty());
  if (OnServer()) {
    lose = true;
    vx::SetCommittedHook([&](vx::DatabaseRef& db) {
      if (!lose || &db != &db_) return false;
      lose = false;
      EXPECT_TRUE(folder_.StopServer());
      return true;
    });
    EXPECT_EQ(saveChecked("h"), vx::WriteActionResult::Unsettled);
    ASSERT_EQ(port_.entries.size(), 1u);
    EXPECT_EQ(port_.entries[0].text, vx::kSaveUnsettledText);
    ASSERT_TRUE(folder_.StartServer());
    EXPECT_EQ(Stored("h"), "1:7");
  }
  vx::SetCommittedHook(nullptr);
}

TEST_F(LostConnection, AfterTheConnectionIsOpenedAgainTextsAreStoredVerbatim) {
  // The session set-up of the first opening holds for the new connection:
  // on MariaDB a backslash is an ordinary character only with
  // NO_BACKSLASH_ESCAPES.
  const std::vector<std::string> texts = {"a\\'b", "\\", "it\\'s '' \\\\n", "\\0\\t%_"};
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const std::string item = std::string(1, static_cast<char>('p' + i));
    ASSERT_TRUE(vx::test::LoseConnection(folder_, db_));
    ASSERT_EQ(Value("a"), "1");  // the connection is opened again here
    ASSERT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values (" + Quote(item) + "," + Quote(texts[i]) + ")"), 1)
        << (port_.entries.empty() ? "" : port_.entries.back().details);
    EXPECT_EQ(Value(item), texts[i]);
    EXPECT_EQ(Stored(item), "1:" + texts[i]);
    EXPECT_EQ(vx::CountRecords(db_, "system_info", "[项目值]=" + Quote(texts[i])), "1");
  }
  EXPECT_TRUE(port_.entries.empty());
}

}  // namespace
