#pragma once
// The deposit windows' database: the money fixture's forms plus the two
// deposit forms, the department list, a processed registration ZY1 made
// from notice ZT1 (minimum deposit 2000, alert 500, bed B12), a held one ZY2
// and a locked one ZY3, and the window stubs with prints recorded.
#include <string>
#include <vector>

#include "inpatient/business_window.h"
#include "shared/number_text.h"
#include "tests/inpatient/money_fixture.h"

namespace vx::test {

class DepositWindows : public MoneyDatabase {
 protected:
  explicit DepositWindows(TestServer server = TestServer::Shared) : MoneyDatabase(server) {}

  void SetUp() override {
    MoneyDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    NumberedForm("押金收取", "list_yjsq", "YS");
    NumberedForm("押金催费", "list_yjcf", "YC");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','内科')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','外科')");
    Exec("insert into list_zytz ([住院通知号],[状态],[门诊号],[病人姓名],[最低押金],[押金警戒金额]) "
         "values ('ZT1','已锁定','MZ1','张三','2000','500')");
    Exec("insert into list_zytz ([住院通知号],[状态],[门诊号],[病人姓名]) "
         "values ('ZT2','已锁定','MZ2','李四')");
    Registration("ZY1", "已处理", "ZT1", "MZ1", "张三");
    Registration("ZY2", "未处理", "ZT2", "MZ2", "李四");
    Registration("ZY3", "已锁定", "", "MZ3", "王五");
    InstallWindowStubs();
    RecordPrints();
  }

  void Registration(const std::string& patient, const std::string& status,
                    const std::string& notice, const std::string& outpatient,
                    const std::string& name) {
    Exec("insert into list_zydj ([住院号],[状态],[住院通知号],[门诊号],[科室],[病人姓名],"
         "[病床编号],[病床名称]) values ('" + patient + "','" + status + "','" + notice + "','" +
         outpatient + "','外科','" + name + "','B12','十二床')");
  }
  void Ledger(const std::string& patient, const std::string& received,
              const std::string& deducted) {
    Exec("insert into jcb_zy_yj ([住院号],[收押金金额],[扣费金额],[描述]) values ('" + patient +
         "','" + received + "','" + deducted + "','x')");
  }
  void Charge(const std::string& patient, const std::string& amount, const std::string& state) {
    Exec("insert into jcb_sf_zy ([住院号],[金额],[状态]) values ('" + patient + "','" + amount +
         "','" + state + "')");
  }

  std::string Count(const std::string& table) {
    return Value("select count(*) as n from " + table, "n");
  }
};

using Messages = std::vector<std::string>;

}  // namespace vx::test
