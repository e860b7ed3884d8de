#pragma once
// What the inpatient window tests share: a database on the engine under test
// (VX_TEST_ENGINE) and a scripted message port, the few helpers every test
// reads the database and the window with, and the stand-ins a business window
// reaches (no wait for a number lock, fresh module values, a fixed local
// clock, a picker answering `pick_` and a printer, both recording what they
// were asked).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <string>
#include <vector>

#include "inpatient/business_window.h"
#include "inpatient/document_numbering.h"
#include "inpatient/module_globals.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/date_text.h"
#include "tests/shared/test_engine.h"

namespace vx::test {

class WindowDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(ConnectDatabase(db_), 1) << LastDatabaseMessage(db_);
  }
  void TearDown() override {
    if (!hooked_) return;
    SetBusinessPicker(nullptr);
    SetFormPrinter(nullptr);
    SetLocalClock(nullptr);
    SetNumberingWait(nullptr);
    hooked_ = false;
  }

  // The module as freshly loaded, numbers claimed without waiting, the clock
  // at 2026-03-05 08:07:09 and the business picker answering `pick_`.
  void InstallWindowStubs() {
    hooked_ = true;
    SetNumberingWait([](int) {});
    Globals() = ModuleGlobals();
    SetLocalClock([] { return DateTime{2026, 3, 5, 8, 7, 9}; });
    SetBusinessPicker([this](const std::string& form) {
      picked_.push_back(form);
      return pick_;
    });
  }
  // Prints go to `printed_` as "form|number" in place of the printer module.
  void RecordPrints() {
    hooked_ = true;
    SetFormPrinter([this](const std::string& form, const std::string& number) {
      printed_.push_back(form + "|" + number);
    });
  }

  void Exec(const std::string& sql) {
    ExecResult r = RunStatement(db_, sql);
    ASSERT_TRUE(r.ok) << sql << "\n" << r.message;
  }
  // One column of the first row of a query, "<none>" without a row.
  std::string Value(const std::string& sql, const std::string& column) {
    QueryResult r = RunQuery(db_, sql);
    r.moveFirst();
    return r.atEnd() ? std::string("<none>") : r.text(column);
  }
  // Messages shown (title aside), in order, then forgotten.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> out;
    for (const auto& e : port_.entries) out.push_back(e.what + ":" + e.text);
    port_.entries.clear();
    return out;
  }
  template <class Window>
  void Click(Window& w, const char* button) {
    auto* b = FindComponentAs<QAbstractButton>(w.window(), button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
  }

  EngineFolder folder_;
  DatabaseRef db_;
  ScriptedMessagePort port_;
  ScopedMessagePort scope_{port_};
  std::string pick_;
  std::vector<std::string> picked_, printed_;

 private:
  bool hooked_ = false;
};

}  // namespace vx::test
