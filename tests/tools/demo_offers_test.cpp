// Everything the demo offers opens something: each item of its trees, lists,
// module chooser and flow pages has a registry row whose library lies in the
// program folder and defines the function named; and a form node, which
// hands the form's name to its module, never reaches a window that would
// look that name up as a patient's number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/module_launcher.h"
#include "inpatient/library_entry.h"
#include "platform/module/module_call.h"
#include "platform/odbc/odbc_result.h"
#include "tests/support/answer_matchers.h"
#include "tests/tools/demo_database.h"

namespace {

struct Offer {
  std::string where, name, card;
};

class DemoOffers : public vx::test::DemoDatabase {
 protected:
  // The (name, identity card) of every row a statement returns.
  void Collect(const std::string& where, const std::string& sql, const char* nameColumn) {
    vx::QueryResult rows = vx::test::Reached(vx::RunQuery(db, sql));
    ASSERT_TRUE(rows.ok()) << sql << ": " << rows.message();
    for (; !rows.atEnd(); rows.moveNext())
      offers.push_back({where, rows.text(nameColumn), rows.text("模块身份证")});
  }
  std::string bin = std::getenv("VX_BIN_DIR") ? std::getenv("VX_BIN_DIR") : "";
  std::vector<Offer> offers;
};

TEST_F(DemoOffers, EveryOfferedItemHasAModuleThatLoads) {
  VX_REQUIRE_ENGINE(folder);
  ASSERT_FALSE(bin.empty());
  // Business tree, module groups of the management tree and module chooser;
  // objects; forms; reports and base reports; flow buttons.
  Collect("module", "select * from system_soft where [状态]='Y'", "模块名称");
  Collect("object", "select * from system_dx where [状态]='Y'", "对象名称");
  Collect("form", "select * from setup_biaodan where [显示状态]='Y'", "表单名称");
  Collect("report", "select * from system_bb", "报表标题");
  Collect("base report", "select * from system_jcbb", "报表标题");
  Collect("flow button", "select * from system_button_modea", "模块名称");
  ASSERT_GT(offers.size(), 30u);
  for (const Offer& offer : offers) {
    SCOPED_TRACE(offer.where + " " + offer.name + " " + offer.card);
    const auto row = vx::test::Reached(vx::FindModuleRegistration(db, offer.name, offer.card));
    ASSERT_TRUE(row);
    EXPECT_EQ(vx::FindModuleExport(bin, row->libraryFile, row->functionName), 0)
        << row->libraryFile << " " << row->functionName;
  }
  // Rows the stored trees reach (the cooperation tree) load as well.
  vx::QueryResult registry = vx::test::Reached(vx::RunQuery(db, "select * from system_vextora"));
  ASSERT_TRUE(registry.ok());
  for (; !registry.atEnd(); registry.moveNext())
    EXPECT_EQ(vx::FindModuleExport(bin, registry.text("库文件名"), registry.text("函数名称")), 0)
        << registry.text("模块名称");
}

TEST_F(DemoOffers, FormNodesOpenTheirWindowWithoutAPatient) {
  VX_REQUIRE_ENGINE(folder);
  Collect("form", "select * from setup_biaodan where [显示状态]='Y'", "表单名称");
  ASSERT_EQ(offers.size(), 12u);
  for (const Offer& form : offers) {
    SCOPED_TRACE(form.name);
    const auto row = vx::test::Reached(vx::FindModuleRegistration(db, form.name, form.card));
    ASSERT_TRUE(row);
    std::string function = row->functionName;
    if (row->libraryFile == "formdesk.dll") {
      // The document desk opens the library's export of the form's name
      // with no argument 3.
      EXPECT_EQ(vx::FindModuleExport(bin, "Vextodll.so", form.name), 0);
      continue;
    }
    ASSERT_EQ(row->libraryFile, "Vextodll.so");
    bool found = false;
    for (const vx::ExportedFunction& e : vx::ExportedFunctions()) {
      if (e.exportName != function) continue;
      found = true;
      EXPECT_EQ(e.routine, vx::OpeningRoutine::Plain) << "the form name would be a patient";
      EXPECT_EQ(std::string(e.formName), form.name);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
