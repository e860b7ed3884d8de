// The form printer: a document read by its form and number and printed to a
// PDF, directly and through the built formprint.so on the caller's
// connection. Runs on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/module/module_call.h"
#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "suite/formprint/form_document.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/modal_box.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace {

// Each test gets an engine folder and a connected database, three forms in setup_biaodan (one
// whose table text carries a trailing statement), and one document each in list_zytz and
// list_zydj; messages the printer shows go to a scripted port.
class FormPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    // Prepares folder_ for the engine named by VX_TEST_ENGINE before db_ connects; a result other
    // than 1 fails with the connection's last message.
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('住院通知','list_zytz')");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('住院登记','list_zydj')");
    // A form whose table text is not a plain name, so reading through it must find nothing rather
    // than run the tail.
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('坏表单','list_zytz; drop table x')");
    // The doubled quote stores 王'五, and the fee is stored as the text 12.30; both must be read
    // back unchanged.
    Exec("insert into list_zytz ([住院通知号],[状态],[病人姓名],[预计住院费用]) values "
         "('ZT0001','未处理','王''五','12.30')");
    Exec("insert into list_zydj ([住院号],[状态],[病人姓名]) values ('ZY0001','已处理','张三')");
  }
  // An ASSERT in a void helper leaves only Exec, so SetUp goes on after a failed statement; the
  // message names the statement.
  void Exec(const std::string& sql) { ASSERT_TRUE(vx::RunStatement(db_, sql).ok) << sql; }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::ScriptedMessagePort port_;
  // While scope_ lives, messages land in port_.entries; declared after port_, it is destroyed
  // first.
  vx::ScopedMessagePort scope_{port_};
};

TEST_F(FormPrint, ReadsTheDocumentByItsFormsNumberColumn) {
  auto notice = vx::test::Reached(vx::ReadFormDocument(db_, "住院通知", "ZT0001"));
  ASSERT_TRUE(notice);
  auto field = [&](const vx::FormDocument& d, const std::string& column) {
    for (const auto& [c, v] : d.fields)
      if (c == column) return v;
    return std::string("<none>");
  };
  EXPECT_EQ(field(*notice, "病人姓名"), "王'五");
  EXPECT_EQ(field(*notice, "预计住院费用"), "12.30");
  EXPECT_EQ(field(*notice, "ID"), "<none>");
  // The registration's number is its 住院号.
  auto registration = vx::test::Reached(vx::ReadFormDocument(db_, "住院登记", "ZY0001"));
  ASSERT_TRUE(registration);
  EXPECT_EQ(field(*registration, "病人姓名"), "张三");

  // An unknown number, an empty number, a form not in setup_biaodan, a form with a bad table text
  // and a number with a quote trick each give no document.
  EXPECT_FALSE(vx::test::Reached(vx::ReadFormDocument(db_, "住院通知", "ZT9999")));
  EXPECT_FALSE(vx::test::Reached(vx::ReadFormDocument(db_, "住院通知", "")));
  EXPECT_FALSE(vx::test::Reached(vx::ReadFormDocument(db_, "没有的表单", "ZT0001")));
  EXPECT_FALSE(vx::test::Reached(vx::ReadFormDocument(db_, "坏表单", "ZT0001")));
  EXPECT_FALSE(vx::test::Reached(vx::ReadFormDocument(db_, "住院通知", "x' or '1'='1")));
}

TEST_F(FormPrint, ModulePrintsOnTheCallersConnectionToAPdf) {
  vx::testing::TempDir modules("formprint_modules");
  std::filesystem::copy_file(std::string(std::getenv("VX_BIN_DIR")) + "/formprint.so",
                             modules.file("formprint.so"));
  const std::string pdf = vx::FormDocumentPdfPath("住院通知", "ZT0001");
  // The path is print/<form>_<number>.pdf under the program folder.
  EXPECT_EQ(pdf, folder_.path() + "/print/住院通知_ZT0001.pdf");
  // The module shows its own boxes: where the file went, or why nothing was.
  QString told;
  // Records the text of the next message box and accepts it; it is set up again before each module
  // call because each call shows a box of its own.
  auto answer = [&told] {
    vx::testing::WhenBoxShows([&told](QMessageBox* box) {
      told = box->text();
      box->accept();
    });
  };
  answer();
  // The connection reference text of db_ makes the module print on this test's connection; the
  // arguments after it are the form and the number, and 1 means printed.
  EXPECT_EQ(vx::CallModuleFunction(modules.path(), "formprint.dll", "打印表单", 0,
                                   vx::ConnectionRefText(db_), "住院通知", "ZT0001"),
            1);
  // Only the PDF signature is checked.
  EXPECT_EQ(vx::testing::ReadFile(pdf).substr(0, 5), "%PDF-");
  EXPECT_TRUE(told.contains(QString::fromStdString(pdf))) << told.toStdString();
  // Kept for viewing only when VX_SCREENSHOT_DIR is set; overwriting lets runs repeat.
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    std::filesystem::copy_file(pdf, std::string(dir) + "/formprint.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  // A number that names no document prints nothing.
  answer();
  EXPECT_EQ(vx::CallModuleFunction(modules.path(), "formprint.dll", "打印表单", 0,
                                   vx::ConnectionRefText(db_), "住院通知", "ZT9999"),
            0);
  EXPECT_TRUE(told.contains("ZT9999")) << told.toStdString();
  // A refused number must leave no file behind.
  EXPECT_FALSE(std::filesystem::exists(vx::FormDocumentPdfPath("住院通知", "ZT9999")));
  // A number cannot lead the file out of the print folder.
  EXPECT_EQ(vx::FormDocumentPdfPath("住院通知", "../x"), folder_.path() + "/print/住院通知_.._x.pdf");
}

TEST_F(FormPrint, TellsWhereTheFileWentOrWhyNothingWasPrinted) {
  const std::string pdf = vx::FormDocumentPdfPath("住院通知", "ZT0001");
  // A successful print returns 1 and puts exactly one entry on the port: a 提示 notice naming the
  // full PDF path.
  EXPECT_EQ(vx::PrintFormDocument(db_, "住院通知", "ZT0001"), 1);
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].text, "住院通知单据ZT0001已打印到文件：\n" + pdf);
  EXPECT_EQ(port_.entries[0].title, "提示");

  // No such document; a print folder that cannot be written (a file stands
  // in its place).
  std::filesystem::remove_all(folder_.path() + "/print");
  // A regular file in place of the print folder makes the PDF unwritable, so the second call below
  // fails at writing, not at reading.
  vx::testing::WriteFile(folder_.path() + "/print", "not a folder");
  // Cleared so the two failures are entries 0 and 1, in call order.
  port_.entries.clear();
  EXPECT_EQ(vx::PrintFormDocument(db_, "住院通知", "ZT9999"), 0);
  EXPECT_EQ(vx::PrintFormDocument(db_, "住院通知", "ZT0001"), 0);
  ASSERT_EQ(port_.entries.size(), 2u);
  EXPECT_EQ(port_.entries[0].text, "没有找到住院通知单据ZT9999，未打印。");
  // The write failure comes under the title 错误 and names the path that could not be written.
  EXPECT_EQ(port_.entries[1].text, "住院通知单据ZT0001未能打印：无法写入文件\n" + pdf);
  EXPECT_EQ(port_.entries[1].title, "错误");
}

}  // namespace
