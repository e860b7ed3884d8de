#pragma once
// What the inpatient window tests share: a database on the engine under test
// (VX_TEST_ENGINE) and a scripted message port, the few helpers every test
// reads the database and the window with, and the stand-ins a business window
// reaches (no wait for a number lock, fresh module values, a fixed local
// clock, a picker answering `pick_` and a printer, both recording what they
// were asked). Then the probe for a window opened through an export of the
// built library, as the desktop opens it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "inpatient/business_window.h"
#include "inpatient/document_numbering.h"
#include "inpatient/module_globals.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/module/module_call.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/date_text.h"
#include "shared/settings.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/test_engine.h"

namespace vx::test {

class WindowDatabase : public ::testing::Test {
 protected:
  // A test that stops or restarts its server asks for the restartable one.
  explicit WindowDatabase(TestServer server = TestServer::Shared) : folder_(server) {}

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
  // A form numbered by the day: its prefix, year, month and day, then a
  // four-digit serial from 1, its number lock free.
  void NumberedForm(const std::string& form, const std::string& table, const std::string& prefix,
                    const std::string& lines = "") {
    Exec("insert into setup_biaodan ([表单名称],[库],[表],[码头],[年],[月],[日],[流水位数],"
         "[流水],[当前获取帐号],[获取时间]) values ('" + form + "','" + table + "','" + lines +
         "','" + prefix + "','Y','Y','Y','4','1','','')");
  }
  // Each claim holds its form's number lock for four seconds; a test that
  // claims again at once lets every lock go first.
  void FreeNumberLocks() { Exec("update setup_biaodan set [获取时间]=''"); }
  // One column of the first row of a query, "<none>" without a row.
  std::string Value(const std::string& sql, const std::string& column) {
    QueryResult r = Reached(RunQuery(db_, sql));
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

// The system information the library reads when it starts, written to `file`
// (lib/systeminfo.dat of a program folder).
inline DataFileStatus WriteSystemInfoFile(const std::string& file, const std::string& subtitle) {
  const DataValue blank{DataValue::Text, ""}, bytes{DataValue::Bytes, ""};
  return WriteProtectedValues(file, LoadSecuritySettings().datafilePassword,
                              {DataValue{DataValue::Text, "康复医院信息系统"},
                               DataValue{DataValue::Text, subtitle}, bytes, blank, blank, blank,
                               blank, blank, bytes, blank, DataValue{DataValue::Text, "vx_his"},
                               bytes},
                              false);
}

// A program folder as the desktop leaves it for the library: the system's
// name, the 住院 login "tester", the connection to the folder's database and
// the built Vextodll.so.
inline void PrepareLibraryFolder(TestProgramFolder& folder) {
  folder.WriteSystemInfo("康复医院信息系统", "sub");
  folder.WriteUserInfo("住院", "tester", "住院收费员");
  folder.WriteConnection();
  folder.CopyModule("Vextodll.so");
}

// Calls `exportName` of Vextodll.so in `folder` with `text2` and `text3` while
// polling for the modal window it opens: `look` sees that window once, then
// its frame's close button shuts it. Whatever is modal after ten seconds is
// closed so that the test ends. Returns the export's result.
inline int CallExportAndLook(const std::string& folder, const std::string& exportName,
                             const std::string& text2, const std::string& text3,
                             const std::function<void(QWidget*)>& look) {
  bool found = false;
  int polls = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (++polls > 200) {  // never found: close whatever is modal so the test ends
      if (w) w->close();
      return;
    }
    if (!w || found) return;
    found = true;
    look(w);
    if (auto* close = w->findChild<QAbstractButton*>(QStringLiteral("界面外形关闭")))
      close->click();
  });
  poll.start(50);
  const int result = CallModuleFunction(folder, "Vextodll.dll", exportName, 0, text2, text3, "");
  poll.stop();
  return result;
}

// The title shown in the window's frame.
inline std::string FrameTitle(const QWidget* w) {
  auto* title = w->findChild<QLabel*>(QStringLiteral("界面外形标题"));
  return title ? title->text().toStdString() : std::string();
}

// The column titles of the table `name` in `w` (none without that table).
inline std::vector<std::string> ColumnTitles(const QWidget* w, const std::string& name) {
  std::vector<std::string> titles;
  auto* list = w->findChild<QTableView*>(QString::fromStdString(name));
  if (!list) return titles;
  for (int c = 0; c < list->model()->columnCount(); ++c)
    titles.push_back(list->model()->headerData(c, Qt::Horizontal).toString().toStdString());
  return titles;
}

// Saves a picture of `w` as `path` (none for an empty path; false when it
// could not be saved), and as `shot` in VX_SCREENSHOT_DIR when that is set.
inline bool SavePicture(QWidget* w, const std::string& path, const std::string& shot) {
  const bool saved = !path.empty() && w->grab().save(QString::fromStdString(path));
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w->grab().save(QString::fromUtf8(dir) + "/" + QString::fromStdString(shot));
  return saved;
}

// What a window opened through an export looked like: its frame, its number
// field, its 状态框, the columns of its 框1 and the field that has its
// keyboard focus.
struct SeenWindow {
  bool found = false;
  std::string objectName, frameTitle, number, status, focus;
  QSize size;
  std::vector<std::string> columns;
};

// Opens the window of `exportName` of Vextodll.so in the engine folder
// `folder` (saving a picture as `picture`) and closes it by its frame.
inline SeenWindow OpenThroughExport(const std::string& folder, const std::string& exportName,
                                    const char* numberField, const std::string& picture,
                                    int* result) {
  WriteSystemInfoFile(folder + "/lib/systeminfo.dat", "sub");
  SeenWindow seen;
  *result = CallExportAndLook(folder, exportName, "", "", [&](QWidget* w) {
    seen.found = true;
    seen.objectName = w->objectName().toStdString();
    seen.size = w->size();
    seen.frameTitle = FrameTitle(w);
    if (auto* edit = w->findChild<QLineEdit*>(QString::fromUtf8(numberField)))
      seen.number = edit->text().toStdString();
    if (auto* status = w->findChild<QComboBox*>(QStringLiteral("状态框")))
      seen.status = status->currentText().toStdString();
    seen.columns = ColumnTitles(w, "框1");
    if (QWidget* focus = w->focusWidget()) seen.focus = focus->objectName().toStdString();
    SavePicture(w, folder + "/" + picture, picture);
  });
  return seen;
}

}  // namespace vx::test
