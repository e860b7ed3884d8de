#include "inpatient/settlement_window.h"

#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>

#include "inpatient/charge_checks.h"
#include "inpatient/charge_posting.h"
#include "inpatient/deposit_ledger.h"
#include "inpatient/document_numbering.h"
#include "inpatient/field_binding.h"
#include "inpatient/library_entry.h"
#include "inpatient/list_rows.h"
#include "inpatient/module_globals.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "platform/odbc/column_sizes.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/busy_window.h"
#include "shared/date_text.h"
#include "shared/list_loader.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

constexpr const char* kAccountedList = "已核框";
constexpr const char* kAllLinesList = "清单框";

// Delete (46) in the list removes its selected row.
class DeleteKeyFilter : public QObject {
 public:
  DeleteKeyFilter(QObject* parent, std::function<void()> action)
      : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      action_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

std::string PatientLinesStatement(const std::string& patientNumber, const std::string& extra) {
  return std::string("select * from ") + kChargeLineTable + " where [住院号]=" +
         Quote(patientNumber) + extra + " order by [收费类型],[收费项目]";
}

// Amounts compared in whole cents: a difference of one cent counts, a
// rounding remainder of a sum does not.
bool MoreThan(double a, double b) { return AmountInCents(a) > AmountInCents(b); }

}  // namespace

BusinessWindowDescriptor SettlementWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kSettlementForm;
  d.formFile = "SettlementWindow";
  d.windowClass = "InpatientSettlementWindow";
  d.newButton = "按钮5";
  d.openButton = "按钮6";
  // 处理 and 延续 are this window's own handlers; there is no 挂单.
  d.holdButton = "";
  d.processButton = "";
  d.printButton = "按钮8";
  d.closeButton = "按钮4";
  d.numberField = "住院费用结帐号";
  d.numberColumn = "住院费用结帐号";
  d.usesAmounts = true;
  d.amountFields = {"押金余额", "已结总额", "已清总额", "已核应收总额", "实收总额"};
  d.patientField = "住院号";
  d.presetLookup = true;
  d.editRange = {401002, 401006};  // 结帐日期 and the figures after 实收总额 are not loaded
  d.printRefusal = "您好，此业务表单尚未处理或保存，不能打印！谢谢！";
  return d;
}

SettlementWindow::SettlementWindow() : BusinessWindow(SettlementWindowDescriptor()) {}

void SettlementWindow::bindHandlers() {
  // 延续 goes on with the patient shown when it is pressed: a settlement
  // left unsettled that is found stored first moves on to a new document.
  if (auto* button = FindComponentAs<QAbstractButton>(window(), "按钮3"))
    connect(button, &QAbstractButton::clicked, this, [this] {
      const std::string patient = fieldText("住院号");
      if (settled(Press::Lookup, "按钮3")) continueWithPatient(patient);
    });
  bindButton("按钮7", [this] { processSettlement(); }, Press::Save);
  bindButton("按钮2", [this] { removeSelectedLine(); });
  bindButton("按钮1", [this] { pickRegisteredPatient(); }, Press::Lookup);
  if (auto* list = FindComponentAs<ListView>(window(), kAccountedList))
    list->installEventFilter(new DeleteKeyFilter(list, [this] { removeSelectedLine(); }));
}

bool SettlementWindow::fillRegistration(const std::string& patientNumber) {
  DatabaseRef& db = database();
  StepReads reads;
  const std::string table = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  setFieldText("住院状态",
               reads.take(SelectFieldByKey(db, table, "状态", "住院号", patientNumber), patientStandIn("住院状态")));
  setFieldText("病人姓名",
               reads.take(SelectFieldByKey(db, table, "病人姓名", "住院号", patientNumber), patientStandIn("病人姓名")));
  return !reads.unreachable();
}

bool SettlementWindow::fillLists(const std::string& patientNumber) {
  DatabaseRef& db = database();
  StepReads reads;
  if (auto* list = FindComponentAs<ListView>(window(), kAccountedList)) {
    std::string sql = PatientLinesStatement(patientNumber, " and [状态]='结'");
    reads.note(FillListFromQuery(db, *list, sql));
  }
  if (auto* list = FindComponentAs<ListView>(window(), kAllLinesList)) {
    std::string sql = PatientLinesStatement(patientNumber, "");
    reads.note(FillListFromQuery(db, *list, sql));
  }
  return !reads.unreachable();
}

void SettlementWindow::updateAmountToCollect() {
  const auto* list = FindComponentAs<ListView>(window(), kAccountedList);
  const double sum = list ? RoundToCents(GridColumnSum(*list, GridColumnByCaption(*list, "金额")))
                          : 0.0;
  const std::string text = FormatFixed(sum, amountDecimals());
  setFieldText("已核应收总额", text);
  setFieldText("实收总额", text);
}

bool SettlementWindow::updateTotals() {
  DatabaseRef& db = database();
  StepReads reads;
  const std::string patient = fieldText("住院号");
  const std::string condition = PatientCondition(patient);
  auto amount = [&](const Answer<double>& figure, const char* field) {
    setFieldText(field, figure.unreachable() ? patientStandIn(field)
                                             : FormatFixed(RoundToCents(figure.value()), amountDecimals()));
    reads.note(figure);
  };
  amount(SumColumn(db, kChargeLineTable, "金额", condition), "已结总额");
  amount(SumColumn(db, kChargeLineTable, "金额", condition + " and [状态]='清'"), "已清总额");
  updateAmountToCollect();
  amount(DepositBalance(db, patient), "押金余额");
  return !reads.unreachable();
}

bool SettlementWindow::patientFound(const std::string& patientNumber) {
  // The checks may post prescriptions or open the fee-accounting window;
  // whatever they did, the lists below show the lines as they are now.
  // Nothing more is read once the database could not be reached.
  return CheckUnpostedPrescriptions(database(), patientNumber) &&
         CheckUnauditedPostings(database(), patientNumber) && fillRegistration(patientNumber) &&
         fillLists(patientNumber) && updateTotals();
}

bool SettlementWindow::loadDocument(long long /*id*/) {
  DatabaseRef& db = database();
  StepReads reads;
  const std::string patient = fieldText("住院号");
  const std::string number = fieldText("住院费用结帐号");
  const std::string registrations = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  setFieldText("住院状态", reads.take(SelectFieldByKey(db, registrations, "状态", "住院号", patient),
                                      fieldText("住院状态")));
  const Answer<double> balance = DepositBalance(db, patient);
  if (reads.note(balance))
    setFieldText("押金余额", PlainNumberText(RoundToCents(balance.value())));
  if (auto* list = FindComponentAs<ListView>(window(), kAccountedList)) {
    std::string sql =
        PatientLinesStatement(patient, " and [业务号]=" + Quote(number) + " and [状态]='清'");
    reads.note(FillListFromQuery(db, *list, sql));
  }
  if (auto* list = FindComponentAs<ListView>(window(), kAllLinesList)) {
    std::string sql = PatientLinesStatement(patient, "");
    reads.note(FillListFromQuery(db, *list, sql));
  }
  return !reads.unreachable();
}

void SettlementWindow::continueWithPatient(const std::string& patient) {
  reset();
  setFieldText("住院号", patient);
  if (patient.empty()) return;
  takePatient(patient);
  setPartlyRead(tellOutage(!(fillRegistration(patient) && fillLists(patient) && updateTotals())));
}

void SettlementWindow::removeSelectedLine() {
  auto* list = FindComponentAs<ListView>(window(), kAccountedList);
  if (!list) return;
  const int row = list->selectedRow();
  if (row < 0) return;
  RemoveListRow(*list, row);
  list->setCurrentCell(std::min(row, list->rowCount() - 1), 0);
  updateAmountToCollect();
}

void SettlementWindow::processSettlement() {
  if (Globals().documentStored == 1) {
    ShowMessage(kSettlementAlreadyStored);
    return;
  }
  if (!shownDataComplete()) return;
  if (!requiredFieldsPresent({{"住院费用结帐号", "您好，住院费用结帐号不能为空！谢谢！"}})) return;
  auto* list = FindComponentAs<ListView>(window(), kAccountedList);
  if (!list || list->rowCount() == 0) {
    ShowMessage(kSettlementNoLines);
    return;
  }
  const std::string patient = fieldText("住院号");
  // The lines and figures shown belong to the patient looked up; a number
  // typed over it since would settle them under the wrong patient.
  if (!lookedUpPatientStillShown()) return;
  // The amount collected is stored and deducted: it must be an amount, also
  // where other boxes take an emptied box for 0. It is rounded to the cent
  // once and shown so; the document stores that text and the deposit pays
  // that value. A zero or negative amount goes as given.
  if (fieldText("实收总额").find_first_not_of(" \t") == std::string::npos) {
    ShowMessage(NotAnAmountText("实收总额"));
    if (QWidget* box = component("实收总额")) box->setFocus();
    return;
  }
  if (!roundAmounts()) return;
  const double collected = TextToNumber(fieldText("实收总额"));
  DatabaseRef& db = database();
  const std::string n = "住院号：" + patient;

  // A balance the database could not be reached for asks nothing.
  const Answer<double> balanceBefore = DepositBalance(db, patient);
  const Answer<double> unsettled = UnsettledCharges(db, patient);
  if (balanceBefore.unreachable() || unsettled.unreachable()) return TellDatabaseUnreachable();
  if (MoreThan(unsettled.value(), balanceBefore.value()) && MoreThan(collected, balanceBefore.value())) {
    if (AskConfirm(n + "\r\n住院押金余额不足，请及时催费！\r\n是否立即处理住院押金催费？")) {
      OpenBusinessWindowForPatient(kDepositReminderForm, patient);
    } else if (!AskConfirm(n + "\r\n住院押金余额不足，是否继续处理结帐业务？")) {
      return;
    }
  }
  const Answer<double> balanceNow = DepositBalance(db, patient);
  if (balanceNow.unreachable()) return TellDatabaseUnreachable();
  const double balance = RoundToCents(balanceNow.value());
  setFieldText("押金余额", FormatFixed(balance, amountDecimals()));
  if (MoreThan(collected, balance)) {
    if (AskConfirm(n + "\r\n住院押金余额不足，请及时催费！\r\n是否通过减少已核算项目来完成此次费用结帐？")) {
      list->setFocus();
      if (list->rowCount() > 0) list->setCurrentCell(0, 0);
      return;
    }
  }

  ShowBusyWindow(component("按钮7"));
  const bool stored = storeSettlement(patient);
  CloseBusyWindow();
  // A settlement that could not be written stays in the window, nothing
  // typed or removed is lost.
  if (stored) finishSettlement(patient);
}

void SettlementWindow::finishSettlement(const std::string& patient) {
  DatabaseRef& db = database();
  // Figures the database could not be reached for ask nothing.
  const Answer<double> after = DepositBalance(db, patient);
  const Answer<double> owed = UnsettledCharges(db, patient);
  if (after.unreachable() || owed.unreachable()) {
    TellDatabaseUnreachable();
  } else if (MoreThan(owed.value(), after.value()) || AmountInCents(after.value()) < 0) {
    if (AskConfirm("住院号：" + patient + "\r\n已欠住院费用：" +
                   PlainNumberText(RoundToCents(owed.value() - after.value())) +
                   "\r\n住院押金余额不足，请及时缴费！\r\n是否立即处理住院押金收取？"))
      OpenBusinessWindowForPatient(kDepositCollectionForm, patient);
  }
  startNewDocument();
}

bool SettlementWindow::storeSettlement(const std::string& patient) {
  DatabaseRef& db = database();
  const auto* list = FindComponentAs<ListView>(window(), kAccountedList);
  const std::vector<ChargeListRow> rows = ChargeRowsFromList(*list, 1);
  const DateTime settlementDate = dateFieldOrNow("结帐日期");
  const long long collected = ParseCents(fieldText("实收总额"), kAmountDigits).value_or(0);
  const std::string previewed = fieldText("住院费用结帐号");
  // The number is claimed now, under the number lock, so that two
  // workstations settling at once never store the same number. The
  // document, the lines and the deduction are one transaction: every listed
  // line is settled as it was shown, or nothing is stored.
  StoredCheck unsettled;
  const std::optional<std::string> stored = SaveWithClaimedNumber(
      db, kSettlementForm, "住院费用结帐号",
      [&](const ClaimedNumber& claim, long long& documentId) {
        const std::string& number = claim.number;
        setFieldText("住院费用结帐号", number);
        const std::vector<std::pair<std::string, std::string>> values = {
            {"住院费用结帐号", number},
            {"结帐日期", DateText(settlementDate, 0)},
            {"住院号", patient},
            {"病人姓名", fieldText("病人姓名")},
            {"已结总额", fieldText("已结总额")},
            {"已核应收总额", fieldText("已核应收总额")},
            {"实收总额", fieldText("实收总额")},
            {"住院状态", fieldText("住院状态")},
            {"操作人", ReadUserInfoFile()},
            {"业务时间", DateTimeText(LocalDateTimeNow())}};
        std::string columns, quoted;
        for (const auto& [column, value] : values) {
          if (!columns.empty()) columns += ",";
          columns += "[" + column + "]";
          if (!quoted.empty()) quoted += ",";
          quoted += Quote(value);
        }
        // Inside the save's transaction: a read that fails fails it.
        if (WriteStep row = InsertDocumentRow(db, FormTable(db, kSettlementForm).valueOr(""),
                                              "(" + columns + ") values (" + quoted + ")", documentId);
            !row.kept())
          return row;
        const ChargePostingResult posted =
            PostChargeLines(db, rows, kBusinessSettlement, number, patient, kChargeSettled);
        // A line settled, returned or changed on another workstation since
        // the list was loaded: the cashier looks the patient up again.
        for (std::size_t r = 0; r < rows.size(); ++r)
          if (!posted.rowWritten[r])
            return WriteStep::Refuse(ChargeLineChangedText(rows[r].item, rows[r].itemName));
        return WriteStep::Written(PostDepositLedger(db, patient, kDepositDeduction, collected,
                                                    settlementDate,
                                                    std::string(kSettlementText) + number) == 1);
      },
      &unsettled);
  auto shownStored = [] {
    Globals().documentStored = 1;
    ShowMessage(kSettlementProcessed);
  };
  if (!stored) {
    claimNotStored(unsettled, "住院费用结帐号", previewed, shownStored);
    whenStoredThen([this, patient] { finishSettlement(patient); });
    return false;
  }
  shownStored();
  return true;
}

void RunSettlementWindow() {
  SettlementWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
