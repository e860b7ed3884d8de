// Document saves on every engine at hand, each pressed as the user presses
// its button in the business window: processing a deposit collection,
// holding a new deposit collection and holding a new admission notice. The
// floor of each is the very statements that save sent, sent again from a
// plain ODBC program (every row of a query fetched) over the window's own
// connection, to the same server process (two server processes of one
// machine answer at different speeds). Prints one row of the table for
// PostgreSQL, or for the first engine at hand when PostgreSQL is not.
#include <sql.h>
#include <sqlext.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "inpatient/admission_notice_window.h"
#include "inpatient/deposit_collection_window.h"
#include "inpatient/document_numbering.h"
#include "inpatient/module_globals.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"

namespace {

using namespace vx::bench;

// Sends each statement on its own statement handle and fetches every row;
// "begin", "commit" and "rollback" are asked of the driver as the save asked
// them.
void SendPlain(vx::DatabaseRef& db, const std::vector<std::string>& statements) {
  char buffer[1024];
  const auto hdbc = static_cast<SQLHDBC>(db.hdbc);
  for (const std::string& sql : statements) {
    if (sql == "begin" || sql == "commit" || sql == "rollback") {
      if (sql == "begin") {
        SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
      } else {
        SQLEndTran(SQL_HANDLE_DBC, hdbc, sql == "commit" ? SQL_COMMIT : SQL_ROLLBACK);
        SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      }
      continue;
    }
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(db.hdbc), &st);
    SQLRETURN rc = SQLExecDirect(st, (SQLCHAR*)sql.c_str(), static_cast<SQLINTEGER>(sql.size()));
    if (SQL_SUCCEEDED(rc)) {
      SQLSMALLINT columns = 0;
      SQLNumResultCols(st, &columns);
      while (columns > 0 && SQL_SUCCEEDED(SQLFetch(st)))
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
          SQLLEN indicator = 0;
          SQLGetData(st, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
  }
}

bool Exec(vx::DatabaseRef& db, const std::string& sql) {
  vx::ExecResult r = vx::RunStatement(db, sql);
  if (!r.ok) std::fprintf(stderr, "failed: %s\n%s\n", sql.c_str(), r.message.c_str());
  return r.ok;
}

// The forms, a processed registration ZY1 from notice ZT1 and the terminal
// of the folder's login.
bool MakeFixture(vx::DatabaseRef& db) {
  const char* forms[][4] = {{"住院通知", "list_zytz", "", "ZT"},
                            {"住院登记", "list_zydj", "", "ZY"},
                            {"押金收取", "list_yjsq", "", "YS"},
                            {"挂号", "list_gh", "", ""}};
  bool ok = true;
  for (auto& f : forms)
    ok = ok && Exec(db, std::string("insert into setup_biaodan ([表单名称],[库],[表],[码头],[年],[月],[日],"
                                    "[流水位数],[流水],[当前获取帐号],[获取时间]) values ('") +
                            f[0] + "','" + f[1] + "','" + f[2] + "','" + f[3] + "','Y','Y','Y','4','1','','')");
  return ok && Exec(db, "insert into system_dx ([对象名称],[数据表],[状态]) values ('机台','dx_jt','Y')") &&
         Exec(db, "insert into dx_jt ([机台编号],[机台名称]) values ('JT07','住院收费七号机')") &&
         Exec(db, "insert into dx_jt_grd ([机台编号],[帐号]) values ('JT07','tester')") &&
         Exec(db, "insert into setup_sz ([类型],[项目]) values ('科室','外科')") &&
         Exec(db, "insert into list_gh ([门诊号],[科室],[病人姓名]) values ('MZ1','外科','李四')") &&
         Exec(db, "insert into list_zytz ([住院通知号],[状态],[门诊号],[病人姓名],[最低押金],[押金警戒金额]) "
                  "values ('ZT1','已锁定','MZ1','张三','2000','500')") &&
         Exec(db, "insert into list_zydj ([住院号],[状态],[住院通知号],[门诊号],[科室],[病人姓名],[病床编号],"
                  "[病床名称]) values ('ZY1','已处理','ZT1','MZ1','外科','张三','B12','十二床')");
}

void Press(vx::BusinessWindow& w, const char* button) {
  if (auto* b = qobject_cast<QAbstractButton*>(w.component(button))) b->click();
}

void PressEnter(vx::BusinessWindow& w, const char* field) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(w.component(field), &press);
}

struct SaveFigures {
  double save = 0, plain = 0, ratio = 0;
  size_t statements = 0;
};

// Times `press` (after `prepare`, untimed) against the statements it sent,
// sent again plainly on `plain`.
SaveFigures TimeSave(vx::DatabaseRef& fixtureDb, vx::DatabaseRef& plain, const std::function<void()>& prepare,
                     const std::function<void()>& press, int repeats) {
  Pairs pairs;
  SaveFigures figures;
  for (int i = 0; i < repeats + 2; ++i) {
    prepare();
    // Every claim leaves its form's number lock held for a few seconds.
    Exec(fixtureDb, "update setup_biaodan set [获取时间]=''");
    std::vector<std::string> sent;
    std::vector<double> at;
    const auto start = std::chrono::steady_clock::now();
    vx::SetStatementObserver([&](std::string_view text) {
      sent.emplace_back(text);
      at.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    });
    timespec cpu0{}, cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    const double ms = Milliseconds(press);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    vx::SetStatementObserver(nullptr);
    if (std::getenv("VX_BENCH_SHOW_CPU"))
      std::fprintf(stderr, "    save %.3f ms wall, %.3f ms cpu\n", ms,
                   (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6);
    Exec(fixtureDb, "update setup_biaodan set [获取时间]=''");
    const double plainMs = Milliseconds([&] { SendPlain(plain, sent); });
    if (i == 2 && std::getenv("VX_BENCH_SHOW_STATEMENTS"))
      for (size_t k = 0; k < sent.size(); ++k) std::fprintf(stderr, "    %7.3f ms sent: %.100s\n", at[k], sent[k].c_str());
    if (i < 2) continue;  // warming up
    pairs.add(ms, plainMs);
    figures.statements = sent.size();
  }
  figures.save = pairs.medianNow();
  figures.plain = pairs.medianFloor();
  figures.ratio = pairs.medianRatio();
  return figures;
}

bool Measure(const std::string& engine, std::vector<SaveFigures>& out) {
  auto folder = MakeEngineFolder(engine);
  if (!folder) return false;
  vx::DatabaseRef fixtureDb;
  if (!vx::OpenDatabase(fixtureDb, FolderConnectionString(*folder)) || !MakeFixture(fixtureDb)) return false;
  vx::SetNumberingWait([](int) {});
  const int repeats = Repeats(15);

  Progress(EngineTitle(engine) + ": deposit collection saves");
  vx::Globals() = vx::ModuleGlobals();
  vx::DepositCollectionWindow deposit;
  if (!deposit.create()) return false;
  auto depositPatient = [&] {
    deposit.setFieldText("住院号", "ZY1");
    PressEnter(deposit, "住院号");
    deposit.setFieldText("预收金额", "100");
  };
  out.push_back(TimeSave(fixtureDb, deposit.database(), depositPatient, [&] { Press(deposit, "按钮5"); }, repeats));
  out.push_back(TimeSave(
      fixtureDb, deposit.database(),
      [&] {
        Press(deposit, "按钮2");
        depositPatient();
      },
      [&] { Press(deposit, "按钮4"); }, repeats));

  Progress(EngineTitle(engine) + ": admission notice holds");
  vx::AdmissionNoticeWindow notice;
  if (!notice.create()) return false;
  out.push_back(TimeSave(
      fixtureDb, notice.database(),
      [&] {
        Press(notice, "按钮2");
        notice.setFieldText("门诊号", "MZ1");
        notice.setFieldText("病人姓名", "李四");
        notice.setFieldText("医生", "赵医生");
        notice.setFieldText("预计住院费用", "3000");
      },
      [&] { Press(notice, "按钮4"); }, repeats));
  vx::SetNumberingWait(nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scope(port);
  std::map<std::string, std::vector<SaveFigures>> figures;
  for (const std::string& engine : Engines()) {
    std::vector<SaveFigures> f;
    if (!Measure(engine, f) || f.size() != 3) continue;
    figures[engine] = f;
    std::fprintf(stderr, "  %s: process %.2f/%.2f ms (%zu statements), hold %.2f/%.2f ms (%zu), notice hold "
                 "%.2f/%.2f ms (%zu)\n",
                 EngineTitle(engine).c_str(), f[0].save, f[0].plain, f[0].statements, f[1].save, f[1].plain,
                 f[1].statements, f[2].save, f[2].plain, f[2].statements);
  }
  for (const auto& e : port.entries)
    if (e.what != "message" || e.text.find("完毕") == std::string::npos)
      std::fprintf(stderr, "unexpected %s: %s %s\n", e.what.c_str(), e.text.c_str(), e.details.c_str());
  std::string engine = figures.count("postgresql") ? "postgresql" : figures.empty() ? "" : figures.begin()->first;
  if (engine.empty()) return 1;
  const std::vector<SaveFigures>& f = figures[engine];
  std::vector<std::string> now, floor, ratio;
  for (const SaveFigures& s : f) {
    now.push_back(Milli(s.save));
    floor.push_back(Milli(s.plain));
    ratio.push_back(Times(s.ratio));
  }
  PrintRow("document save on " + EngineTitle(engine) + " (deposit process / hold / notice hold)", Joined(now),
           "the same statements from a plain ODBC program: " + Joined(floor), Joined(ratio));
  return 0;
}
