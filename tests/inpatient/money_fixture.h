#pragma once
// The window test database with what the money and charge rules read: the
// forms' tables in setup_biaodan and the terminal object with the test login
// "tester" bound to terminal JT07.
#include <string>
#include <vector>

#include "shared/sql_operations.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/answer_matchers.h"

namespace vx::test {

class MoneyDatabase : public WindowDatabase {
 protected:
  explicit MoneyDatabase(TestServer server = TestServer::Shared) : WindowDatabase(server) {}

  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    const char* forms[][5] = {
        // 表单名称, 库, 表, 码头, 流水
        {"住院通知", "list_zytz", "", "ZT", "1"},
        {"住院登记", "list_zydj", "", "ZY", "1"},
        {"电子处方", "list_dzcf", "list_dzcf_grd", "CF", "1"},
        {"住院发药记帐", "list_zyfyjz", "list_zyfyjz_grd", "FY", "1"},
        {"住院治疗记帐", "list_zyzljz", "list_zyzljz_grd", "ZL", "1"},
    };
    for (auto& f : forms)
      Exec(std::string("insert into setup_biaodan ([表单名称],[库],[表],[码头],[年],[月],[日],"
                       "[流水位数],[流水]) values ('") +
           f[0] + "','" + f[1] + "','" + f[2] + "','" + f[3] + "','Y','Y','Y','4','" + f[4] +
           "')");
    Exec("insert into system_dx ([对象名称],[数据表],[状态]) values ('机台','dx_jt','Y')");
    Exec("insert into dx_jt ([机台编号],[机台名称]) values ('JT07','住院收费七号机')");
    Exec("insert into dx_jt_grd ([机台编号],[帐号]) values ('JT07','tester')");
  }

  // One column of every row of a query, in order.
  std::vector<std::string> Column(const std::string& sql, const std::string& column) {
    QueryResult r = Reached(RunQuery(db_, sql));
    EXPECT_TRUE(r.ok()) << sql << "\n" << r.message();
    std::vector<std::string> out;
    for (r.moveFirst(); !r.atEnd(); r.moveNext()) out.push_back(r.text(column));
    return out;
  }
};

}  // namespace vx::test
