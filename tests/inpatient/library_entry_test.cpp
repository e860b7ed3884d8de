// The library's exports and opening routines, run in-process with windows
// that only record what they found when they opened.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inpatient/library_entry.h"
#include "inpatient/module_globals.h"
#include "platform/ui/message_port.h"
#include "shared/module_values.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/gui_test_app.h"

namespace {

// What a registered window found in the module globals when it was opened.
struct Opening {
  std::string form;
  std::string preset;
  intptr_t address = 0;
  int documentStored = -1;
};

// Writes the system info whose first text becomes the message caption, and registers a recording
// window for each exported form; TearDown removes each registration so the next test starts with
// none.
class LibraryEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteSystemInfo("康复医院信息系统", "sub");
    for (const auto& e : vx::ExportedFunctions()) Record(e.formName);
  }
  void TearDown() override {
    for (const auto& e : vx::ExportedFunctions()) vx::RegisterBusinessWindow(e.formName, nullptr);
  }
  // The window of `form` records the globals it was opened with, then runs `body`.
  void Record(const std::string& form, std::function<void()> body = nullptr) {
    // form and body are captured by value, so the window stays valid after Record returns; this is
    // used for openings_.
    vx::RegisterBusinessWindow(form, [this, form, body] {
      const vx::ModuleGlobals& g = vx::Globals();
      openings_.push_back({form, g.presetPatientNumber, g.databaseRefAddress, g.documentStored});
      if (body) body();
    });
  }

  vx::test::TestProgramFolder folder_{"library_entry"};
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
  std::vector<Opening> openings_;
};

TEST_F(LibraryEntry, EachExportOpensItsWindowWithItsArguments) {
  // Ordinals 1 to 15 match ExportedFunctions()[ordinal - 1]; each call returns 1, opens exactly
  // one window, and the address text "12345" reaches the window as 12345.
  for (int ordinal = 1; ordinal <= 15; ++ordinal) {
    const vx::ExportedFunction& e = vx::ExportedFunctions()[ordinal - 1];
    openings_.clear();
    EXPECT_EQ(vx::RunExport(ordinal, 99, "12345", "ZY0001", "x"), 1) << e.exportName;
    ASSERT_EQ(openings_.size(), 1u) << e.exportName;
    EXPECT_EQ(openings_[0].form, e.formName);
    EXPECT_EQ(openings_[0].address, 12345);
    // Only the patient exports preset the 住院号; the others find it as loaded.
    EXPECT_EQ(openings_[0].preset,
              e.routine == vx::OpeningRoutine::ForPatient ? "ZY0001" : "")
        << e.exportName;
  }
  // Two exports share a window each; 预付押金 opens collection without a patient.
  EXPECT_STREQ(vx::ExportedFunctions()[3].formName, vx::ExportedFunctions()[9].formName);
  // Entry 8 (ordinal 9, 预付押金) shares its form with entry 6 but is Plain, so it opens without the
  // patient number.
  EXPECT_STREQ(vx::ExportedFunctions()[6].formName, vx::ExportedFunctions()[8].formName);
  EXPECT_EQ(vx::ExportedFunctions()[8].routine, vx::OpeningRoutine::Plain);
}

TEST_F(LibraryEntry, NullTextsCountAsEmpty) {
  // Null texts count as empty: no preset, and address 0.
  EXPECT_EQ(vx::RunExport(7, 0, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(openings_.size(), 1u);
  EXPECT_EQ(openings_[0].preset, "");
  EXPECT_EQ(openings_[0].address, 0);
}

// Earlier values are planted first; the outermost call resets documentStored to 0, empties the
// retry result and the preset (the Plain routine ignores "ZY0009"), and reads the caption from the
// system info.
TEST_F(LibraryEntry, OutermostCallStartsFromTheLoadedStateAndReadsTheCaption) {
  vx::Globals().documentStored = 1;
  vx::Globals().presetPatientNumber = "from an earlier load";
  vx::Globals().numberRetry.result = "ZY0001";
  vx::Module().messageCaption = "stale";
  EXPECT_EQ(vx::RunExport(9, 0, "1", "ZY0009", ""), 1);  // 预付押金
  ASSERT_EQ(openings_.size(), 1u);
  EXPECT_EQ(openings_[0].preset, "");
  EXPECT_EQ(openings_[0].documentStored, 0);
  EXPECT_EQ(vx::Globals().numberRetry.result, "");
  EXPECT_EQ(vx::Module().messageCaption, "康复医院信息系统");
}

// Settlement sets documentStored to 1 before nesting; the nested window sees that 1 on entry and
// sets 0, yet after it returns the opener has its 1 again, while the nested preset ZY0002 and the
// address 777 remain shared.
TEST_F(LibraryEntry, NestedWindowSharesTheGlobalsButLeavesTheOpenersDocumentState) {
  // Settlement (opened by its export) opens dunning for the same patient.
  Record("住院费用结帐", [this] {
    vx::Globals().documentStored = 1;
    EXPECT_EQ(vx::OpenBusinessWindowForPatient("押金催费", "ZY0002"), 1);
    const vx::ModuleGlobals& g = vx::Globals();
    EXPECT_EQ(g.documentStored, 1);             // the opener's value again
    EXPECT_EQ(g.presetPatientNumber, "ZY0002");  // the nested value stays
    EXPECT_EQ(g.databaseRefAddress, 777);
  });
  Record("押金催费", [] { vx::Globals().documentStored = 0; });
  EXPECT_EQ(vx::RunExport(12, 0, "777", "ZY0001", ""), 1);
  ASSERT_EQ(openings_.size(), 2u);
  EXPECT_EQ(openings_[1].form, "押金催费");
  EXPECT_EQ(openings_[1].address, 777);  // the same connection reference
  EXPECT_EQ(openings_[1].preset, "ZY0002");
  EXPECT_EQ(openings_[1].documentStored, 1);  // shared, not reset
}

// Ordinal 6 runs inside ordinal 10: inside, one export call is active, so the inner call keeps
// documentStored at 1 instead of resetting it; the count is back to 0 afterwards.
TEST_F(LibraryEntry, ExportCalledWhileAnotherRunsDoesNotResetTheGlobals) {
  Record("住院登记", [] {
    vx::Globals().documentStored = 1;
    EXPECT_EQ(vx::ActiveExportCalls(), 1);
    EXPECT_EQ(vx::RunExport(6, 0, "5", "ZY0003", ""), 1);  // 押金催费
  });
  EXPECT_EQ(vx::RunExport(10, 0, "5", "", ""), 1);
  ASSERT_EQ(openings_.size(), 2u);
  EXPECT_EQ(openings_[1].documentStored, 1);
  EXPECT_EQ(vx::ActiveExportCalls(), 0);
}

TEST_F(LibraryEntry, WindowNotInTheLibraryOpensNothing) {
  // An unknown form name and the ordinals 0 and 16, outside 1 to 15, each return 0 and open
  // nothing.
  EXPECT_EQ(vx::OpenBusinessWindow("没有的表单", 0, "1", "", ""), 0);
  EXPECT_EQ(vx::RunExport(0, 0, "1", "", ""), 0);
  EXPECT_EQ(vx::RunExport(16, 0, "1", "", ""), 0);
  EXPECT_TRUE(openings_.empty());
}

// InitialiseLibrary registers each export's form, but it and AddBusinessWindow keep a window
// registered earlier, so the recording window opens and the failing body never runs; registering
// nullptr removes the entry.
TEST_F(LibraryEntry, LibrarysOwnListKeepsAWindowRegisteredBeforeIt) {
  vx::InitialiseLibrary();  // adds the library's windows
  for (const auto& e : vx::ExportedFunctions())
    EXPECT_TRUE(vx::IsBusinessWindowRegistered(e.formName)) << e.formName;
  vx::AddBusinessWindow("押金收取", [] { FAIL() << "replaced the registered window"; });
  EXPECT_EQ(vx::RunExport(7, 0, "1", "ZY1", ""), 1);
  ASSERT_EQ(openings_.size(), 1u);
  vx::RegisterBusinessWindow("押金收取", nullptr);
  EXPECT_FALSE(vx::IsBusinessWindowRegistered("押金收取"));
}

// Leading spaces are skipped and digits read up to the first other character ("12.9" gives 12,
// "+7" gives 7); text without digits, a minus sign, or a value beyond 64 bits gives 0, while
// UINT64_MAX is kept as its bit pattern.
TEST(ConnectionRefAddress, ReadsTheLeadingWholeNumber) {
  const struct {
    const char* text;
    intptr_t expected;
  } cases[] = {
      {"140737488355328", static_cast<intptr_t>(140737488355328LL)},
      {"  42abc", 42},
      {"12.9", 12},
      {"+7", 7},
      {"abc", 0},
      {"", 0},
      {"-5", 0},
      {"18446744073709551615", static_cast<intptr_t>(UINT64_MAX)},
      {"99999999999999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(vx::ConnectionRefAddress(c.text), c.expected) << c.text;
}

}  // namespace
