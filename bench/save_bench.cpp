// Document saves on every engine at hand, each pressed as the user presses
// its button in the business window: processing a deposit collection,
// holding a new deposit collection and holding a new admission notice. The
// program folder is one a signed-in workstation has (made by the installer's
// own code: sysset.ini, systeminfo.ini, lib/ with its data files, and the
// lib/userinfo.dat the login writes). Each save is timed as a user meets it,
// with the numbering's random 1-200 ms wait (its generator seeded before the
// save, so the wait the save drew is known), and in turn with that wait left
// out: the save's own work. The floor of each is the very statements that
// save sent, sent again from a plain ODBC program (every row of a query
// fetched) over the window's own connection, to the same server process (two
// server processes of one machine answer at different speeds), with the same
// wait slept where the save waited, or none. Without the wait the save has a
// second floor that does the same visible work from plain Qt as well (see
// PlainWindowFloor below). Prints three rows of the table for PostgreSQL, or
// for the first engine at hand when PostgreSQL is not.
#include <sql.h>
#include <sqlext.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUiLoader>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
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
#include "tools/vxsetup/program_folder_setup.h"

namespace {

using namespace vx::bench;

// Sends each statement on its own statement handle and fetches every row;
// "begin", "commit" and "rollback" are asked of the driver as the save asked
// them. Sleeps `waitMs` before statement `waitBefore`, where the save waited.
void SendPlain(vx::DatabaseRef& db, const std::vector<std::string>& statements, size_t waitBefore = 0,
               int waitMs = 0) {
  char buffer[1024];
  const auto hdbc = static_cast<SQLHDBC>(db.hdbc);
  for (size_t k = 0; k < statements.size(); ++k) {
    const std::string& sql = statements[k];
    if (k == waitBefore && waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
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

// ---- The floor of a save's visible work, from plain Qt and plain ODBC.
//
// A copy of the business window is built by Qt's own QUiLoader from the
// window's form file (our own control kinds become their base classes), and
// a plain busy window from the busy window's form file in the same way. A
// timed floor run does what the save does on screen, none of it through our
// code: the pressed button disabled and the busy window shown and painted at
// once (the save's statements keep the event loop from painting it), the
// save's statements sent plainly, the busy window hidden and the button
// enabled again, then every box the save changed set to the text it shows
// after the save. Left out, so that the floor stays below the save: the
// border of the busy window's shape box (a plain widget paints nothing), a
// combo box made editable by the save (the copy is made so beforehand), and
// boxes the save set to the text they already held (nothing changes on
// screen). The message of a save is scripted in this program: neither side
// shows one.

// What a box shows, and for a date box its value, by the box's object name.
struct BoxShown {
  QString text;
  QDateTime date;
};
using WindowBoxes = std::map<QString, BoxShown>;

// Every text, choice and date box of `window`.
WindowBoxes ShownBoxes(const QWidget& window) {
  WindowBoxes boxes;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
      // The line edits inside combo and date boxes are parts of those.
      QWidget* owner = w->parentWidget();
      if (!qobject_cast<QComboBox*>(owner) && !qobject_cast<QAbstractSpinBox*>(owner))
        boxes[w->objectName()] = {line->text(), {}};
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
      boxes[w->objectName()] = {plain->toPlainText(), {}};
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      boxes[w->objectName()] = {combo->currentText(), {}};
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
      boxes[w->objectName()] = {date->QAbstractSpinBox::text(), date->dateTime()};
    }
  }
  return boxes;
}

// Plain Qt: the box shows `shown`.
void SetBox(QWidget* box, const BoxShown& shown) {
  if (auto* line = qobject_cast<QLineEdit*>(box))
    line->setText(shown.text);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
    plain->setPlainText(shown.text);
  else if (auto* combo = qobject_cast<QComboBox*>(box))
    combo->setCurrentText(shown.text);
  else if (auto* date = qobject_cast<QDateTimeEdit*>(box))
    date->setDateTime(shown.date);
}

QWidget* LoadPlainForm(const QString& formFile) {
  QFile file(":/forms/" + formFile + ".ui");
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  // The loader warns of each of our kinds it builds as its base class (and
  // of the picture buttons, whose base class it cannot build: the copy has
  // none of them); that is what is wanted here.
  const QtMessageHandler kept = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QUiLoader loader;
  QWidget* window = loader.load(&file);
  qInstallMessageHandler(kept);
  return window;
}

class PlainWindowFloor {
 public:
  explicit PlainWindowFloor(vx::BusinessWindow& real)
      : real_(real),
        copy_(LoadPlainForm(QString::fromStdString(real.descriptor().formFile))),
        busy_(LoadPlainForm("BusyWindow")) {
    // The busy window as ours is set up once: frameless, on top, centred.
    if (busy_) {
      busy_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
      busy_->setAttribute(Qt::WA_ShowWithoutActivating);
      if (QScreen* screen = QGuiApplication::primaryScreen())
        busy_->move(screen->availableGeometry().center() - busy_->rect().center());
    }
  }
  bool ok() const { return copy_ && busy_; }
  WindowBoxes shownNow() const { return ShownBoxes(*real_.window()); }

  // Untimed: the copy shows what the real window showed before `button` was
  // pressed, and the boxes the save changed are found. The copy's combo
  // boxes hold the real ones' items and editability and its date boxes their
  // format, so that setting a text does what it does there.
  void prepare(const char* button, const WindowBoxes& before, const WindowBoxes& after) {
    button_ = copy_->findChild<QWidget*>(button);
    changes_.clear();
    for (const auto& [name, shown] : before) {
      QWidget* box = copy_->findChild<QWidget*>(name);
      if (auto* combo = qobject_cast<QComboBox*>(box)) {
        const auto* real = real_.window()->findChild<QComboBox*>(name);
        combo->clear();
        for (int i = 0; i < real->count(); ++i) combo->addItem(real->itemText(i));
        combo->setEditable(real->isEditable());
      } else if (auto* date = qobject_cast<QDateTimeEdit*>(box)) {
        const auto* real = real_.window()->findChild<QDateTimeEdit*>(name);
        date->setDisplayFormat(real->displayFormat());
        date->setSpecialValueText(real->specialValueText());
        date->setDateTimeRange(real->minimumDateTime(), real->maximumDateTime());
      }
      SetBox(box, shown);
      if (auto now = after.find(name); now != after.end() && now->second.text != shown.text)
        changes_.emplace_back(box, now->second);
    }
  }

  // Timed: the save's visible work.
  void run(vx::DatabaseRef& db, const std::vector<std::string>& statements) {
    if (button_) button_->setEnabled(false);
    busy_->show();
    busy_->repaint();
    SendPlain(db, statements);
    busy_->hide();
    if (button_) button_->setEnabled(true);
    for (const auto& [box, shown] : changes_) SetBox(box, shown);
  }

 private:
  vx::BusinessWindow& real_;
  std::unique_ptr<QWidget> copy_, busy_;
  QWidget* button_ = nullptr;
  std::vector<std::pair<QWidget*, BoxShown>> changes_;
};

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
  double save = 0, plain = 0, ratio = 0;           // with the wait (the floor sleeps it too)
  double saveNet = 0, plainNet = 0, ratioNet = 0;  // the wait left out
  double visibleNet = 0, ratioVisible = 0;         // the same, against the plain Qt floor
  double wait = 0;                                 // the median wait drawn
  size_t statements = 0;
};

// The numbering's random numbers after `seed`, the first three.
std::vector<int> DrawsAfter(unsigned seed) {
  vx::SeedNumberingRandom(seed);
  std::vector<int> draws;
  for (int i = 0; i < 3; ++i) draws.push_back(vx::NumberingRandom(1, 200));
  return draws;
}

// One timed save and its floor.
struct TimedSave {
  double ms = 0, plainMs = 0, visibleMs = 0;
  int waitMs = 0;
  size_t statements = 0;
};

// Presses `button` of `window` once (after `prepare`, untimed) and sends the
// statements the save sent again plainly on the window's connection. With `withWait` the numbering waits as it
// does for a user: its generator is seeded first, so that the wait the save
// draws is known, and the floor sleeps as long before the statement that
// followed the save's longest pause. Without, the wait is left out of both.
// With `visible`, the plain Qt floor of the save's visible work runs too.
TimedSave TimeOneSave(vx::DatabaseRef& fixtureDb, vx::BusinessWindow& window, const std::function<void()>& prepare,
                      const char* button, bool withWait, unsigned& seed, PlainWindowFloor* visible = nullptr) {
  vx::DatabaseRef& plain = window.database();
  prepare();
  const WindowBoxes before = visible ? visible->shownNow() : WindowBoxes();
  // Every claim leaves its form's number lock held for a few seconds.
  Exec(fixtureDb, "update setup_biaodan set [获取时间]=''");
  // A seed whose first draws differ tells how many the save took.
  std::vector<int> draws = DrawsAfter(++seed);
  while (draws[0] == draws[1] || draws[1] == draws[2] || draws[0] == draws[2]) draws = DrawsAfter(++seed);
  std::vector<std::string> sent;
  std::vector<double> at;
  const auto start = std::chrono::steady_clock::now();
  vx::SetStatementObserver([&](std::string_view text) {
    sent.emplace_back(text);
    at.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  });
  vx::SeedNumberingRandom(seed);
  if (!withWait) vx::SetNumberingWait([](int) {});
  TimedSave timed;
  timed.ms = Milliseconds([&] { Press(window, button); });
  const WindowBoxes after = visible ? visible->shownNow() : WindowBoxes();
  vx::SetNumberingWait(nullptr);
  vx::SetStatementObserver(nullptr);
  const int next = vx::NumberingRandom(1, 200);
  const int taken = next == draws[0] ? 0 : next == draws[1] ? 1 : next == draws[2] ? 2 : -1;
  if (taken < 0) std::fprintf(stderr, "    the save drew more than two random numbers; its wait is not known\n");
  if (withWait) timed.waitMs = taken == 2 ? draws[0] + draws[1] : taken == 1 ? draws[0] : 0;
  size_t waitBefore = 0;
  for (size_t k = 1; k < at.size(); ++k)
    if (at[k] - at[k - 1] > at[waitBefore] - (waitBefore ? at[waitBefore - 1] : 0)) waitBefore = k;
  Exec(fixtureDb, "update setup_biaodan set [获取时间]=''");
  timed.plainMs = Milliseconds([&] { SendPlain(plain, sent, waitBefore, timed.waitMs); });
  if (visible) {
    visible->prepare(button, before, after);
    Exec(fixtureDb, "update setup_biaodan set [获取时间]=''");
    timed.visibleMs = Milliseconds([&] { visible->run(plain, sent); });
  }
  if (std::getenv("VX_BENCH_SHOW_STATEMENTS"))
    for (size_t k = 0; k < sent.size(); ++k) std::fprintf(stderr, "    %7.3f ms sent: %.100s\n", at[k], sent[k].c_str());
  timed.statements = sent.size();
  return timed;
}

// Times a press of `button` in turns with the wait and without, each against
// its floor; without the wait also against the plain Qt floor of the visible
// work.
SaveFigures TimeSave(vx::DatabaseRef& fixtureDb, vx::BusinessWindow& window, PlainWindowFloor& visible,
                     const std::function<void()>& prepare, const char* button, int repeats) {
  Pairs withWait, net, netVisible;
  std::vector<double> waits;
  SaveFigures figures;
  unsigned seed = 1;
  for (int i = 0; i < repeats + 2; ++i) {
    const TimedSave waited = TimeOneSave(fixtureDb, window, prepare, button, true, seed);
    const TimedSave bare = TimeOneSave(fixtureDb, window, prepare, button, false, seed, &visible);
    if (i < 2) continue;  // warming up
    withWait.add(waited.ms, waited.plainMs);
    net.add(bare.ms, bare.plainMs);
    netVisible.add(bare.ms, bare.visibleMs);
    waits.push_back(waited.waitMs);
    figures.statements = waited.statements;
  }
  figures.save = withWait.medianNow();
  figures.plain = withWait.medianFloor();
  figures.ratio = withWait.medianRatio();
  figures.saveNet = net.medianNow();
  figures.plainNet = net.medianFloor();
  figures.ratioNet = net.medianRatio();
  figures.visibleNet = netVisible.medianFloor();
  figures.ratioVisible = netVisible.medianRatio();
  figures.wait = Median(waits);
  return figures;
}

// Adds to the engine's folder what a signed-in workstation's folder holds,
// made by the installer's code for the folder's database, and the user file
// the login writes, all under the folder's own secrets.
bool MakeWorkstationFolder(vx::test::EngineFolder& folder) {
  vx::setup::FolderSetupOptions options;
  options.dir = folder.path();
  options.engine = folder.engine();
  options.kind = folder.kind();
  options.database = folder.settings().database;
  if (folder.engine() != "sqlite") {
    options.server = folder.settings().server;
    options.port = folder.settings().port;
    options.user = folder.settings().user;
    options.password = folder.settings().password;
  }
  options.force = true;
  std::string error;
  if (!vx::setup::MakeProgramFolder(options, error)) {
    std::fprintf(stderr, "the program folder cannot be made: %s\n", error.c_str());
    return false;
  }
  folder.WriteUserInfo("tester");
  return true;
}

bool Measure(const std::string& engine, std::vector<SaveFigures>& out) {
  auto folder = MakeEngineFolder(engine);
  if (!folder || !MakeWorkstationFolder(*folder)) return false;
  vx::DatabaseRef fixtureDb;
  if (!vx::OpenDatabase(fixtureDb, FolderConnectionString(*folder)) || !MakeFixture(fixtureDb)) return false;
  const int repeats = Repeats(15);

  Progress(EngineTitle(engine) + ": deposit collection saves");
  vx::Globals() = vx::ModuleGlobals();
  vx::DepositCollectionWindow deposit;
  if (!deposit.create()) return false;
  PlainWindowFloor depositCopy(deposit);
  if (!depositCopy.ok()) return false;
  auto depositPatient = [&] {
    deposit.setFieldText("住院号", "ZY1");
    PressEnter(deposit, "住院号");
    deposit.setFieldText("预收金额", "100");
  };
  out.push_back(TimeSave(fixtureDb, deposit, depositCopy, depositPatient, "按钮5", repeats));
  out.push_back(TimeSave(
      fixtureDb, deposit, depositCopy,
      [&] {
        Press(deposit, "按钮2");
        depositPatient();
      },
      "按钮4", repeats));

  Progress(EngineTitle(engine) + ": admission notice holds");
  vx::AdmissionNoticeWindow notice;
  if (!notice.create()) return false;
  PlainWindowFloor noticeCopy(notice);
  if (!noticeCopy.ok()) return false;
  out.push_back(TimeSave(
      fixtureDb, notice, noticeCopy,
      [&] {
        Press(notice, "按钮2");
        notice.setFieldText("门诊号", "MZ1");
        notice.setFieldText("病人姓名", "李四");
        notice.setFieldText("医生", "赵医生");
        notice.setFieldText("预计住院费用", "3000");
      },
      "按钮4", repeats));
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
    std::fprintf(stderr, "  %s:", EngineTitle(engine).c_str());
    const char* names[] = {"process", "hold", "notice hold"};
    for (size_t k = 0; k < f.size(); ++k)
      std::fprintf(stderr, " %s %.2f/%.2f ms with a %.0f ms wait, %.2f/%.2f ms without (%zu statements);", names[k],
                   f[k].save, f[k].plain, f[k].wait, f[k].saveNet, f[k].plainNet, f[k].statements);
    std::fprintf(stderr, "\n");
  }
  for (const auto& e : port.entries)
    if (e.what != "message" || e.text.find("完毕") == std::string::npos)
      std::fprintf(stderr, "unexpected %s: %s %s\n", e.what.c_str(), e.text.c_str(), e.details.c_str());
  std::string engine = figures.count("postgresql") ? "postgresql" : figures.empty() ? "" : figures.begin()->first;
  if (engine.empty()) return 1;
  const std::vector<SaveFigures>& f = figures[engine];
  std::vector<std::string> now, floor, ratio, nowNet, floorNet, ratioNet, visibleNet, ratioVisible, waits;
  for (const SaveFigures& s : f) {
    now.push_back(Milli(s.save));
    floor.push_back(Milli(s.plain));
    ratio.push_back(Times(s.ratio));
    nowNet.push_back(Milli(s.saveNet));
    floorNet.push_back(Milli(s.plainNet));
    ratioNet.push_back(Times(s.ratioNet));
    visibleNet.push_back(Milli(s.visibleNet));
    ratioVisible.push_back(Times(s.ratioVisible));
    waits.push_back(Milli(s.wait));
  }
  PrintRow("document save on " + EngineTitle(engine) +
               " as the user meets it, with the numbering's random wait (deposit process / hold / notice hold)",
           Joined(now) + " (median wait " + Joined(waits) + ")",
           "the same statements from a plain ODBC program, with the same wait in the same place: " + Joined(floor), Joined(ratio));
  PrintRow("the same saves with the wait left out", Joined(nowNet),
           "the same statements from a plain ODBC program: " + Joined(floorNet), Joined(ratioNet));
  PrintRow("the same saves with the wait left out", Joined(nowNet),
           "the same statements and the same window changes from plain Qt and ODBC: " + Joined(visibleNet),
           Joined(ratioVisible));
  return 0;
}
