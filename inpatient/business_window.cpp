#include "inpatient/business_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <iostream>

#include "db/schema.h"
#include "inpatient/dictionary_lists.h"
#include "inpatient/document_numbering.h"
#include "inpatient/field_binding.h"
#include "inpatient/module_globals.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/picker_handlers.h"
#include "inpatient/pickers.h"
#include "inpatient/record_access.h"
#include "platform/module/module_call.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/os/program_folder.h"
#include "platform/ui/date_box.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/text_limit.h"
#include "platform/ui/window_frame.h"
#include "shared/busy_window.h"
#include "shared/database_connection.h"
#include "shared/date_text.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/write_action.h"

namespace vx {
namespace {

constexpr const char* kGateRefused = "您好，此住院号未处理或已锁定！谢谢！";
constexpr const char* kHeld = "未处理";
constexpr const char* kProcessed = "已处理";
constexpr const char* kRegistrationForm = "住院登记";
constexpr const char* kDocumentGone = "您好，此单据在数据库中已不存在，不能保存！谢谢！";
constexpr const char* kDocumentAmbiguous =
    "您好，此单据号有多张单据，请打开要保存的单据后再保存！谢谢！";

BusinessPicker& Picker() {
  static BusinessPicker picker;
  return picker;
}

FormPrinter& Printer() {
  static FormPrinter printer;
  return printer;
}

void PrintThroughModule(intptr_t window, const std::string& formName, const std::string& number) {
  CallModuleFunction(ProgramFolder(), "formprint.dll", "打印表单", window, ConnectionRefOfGlobals(),
                     formName, number);
}

// Multi-line boxes are set here; every other kind through the pickers' one
// setter.
void SetFieldControlText(QWidget* w, const std::string& text) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
    plain->setPlainText(QString::fromStdString(text));
  else if (auto* rich = qobject_cast<QTextEdit*>(w))
    rich->setPlainText(QString::fromStdString(text));
  else
    SetControlText(w, text);
}

// A combo box shows its first item again (a text that was no item goes).
void ShowFirstItem(QComboBox* combo) {
  if (!combo) return;
  if (combo->count() > 0) {
    combo->setCurrentIndex(0);
    if (combo->isEditable() && combo->currentText() != combo->itemText(0)) combo->setEditText(combo->itemText(0));
  } else if (combo->isEditable() && !combo->currentText().isEmpty()) {
    combo->setEditText(QString());
  }
}

}  // namespace

// ---- outside modules

void SetBusinessPicker(BusinessPicker picker) { Picker() = std::move(picker); }

void SetFormPrinter(FormPrinter printer) { Printer() = std::move(printer); }

// ---- the window

BusinessWindow::BusinessWindow(BusinessWindowDescriptor descriptor)
    : d_(std::move(descriptor)) {}

BusinessWindow::~BusinessWindow() = default;

bool BusinessWindow::create() {
  std::string error;
  QWidget* form = LoadForm(d_.formFile, nullptr, &error);
  window_.reset(qobject_cast<QDialog*>(form));
  components_.clear();
  taggedControls_.clear();
  lists_.clear();
  dateBoxes_.clear();
  kindsFound_ = false;
  if (!window_) {
    delete form;
    std::cerr << d_.formFile << ": " << error << std::endl;
    return false;
  }
  window_->setWindowTitle(QString::fromStdString(d_.title));
  if (auto* title = FindComponentAs<QLabel>(window_.get(), kFrameTitleName))
    title->setText(QString::fromStdString(d_.title));
  // The frame (drag, close button) is bound before anything can be shown;
  // it is fitted again as the last step of the created handler.
  BindWindowFrame(window_.get());
  bindCommonHandlers();
  bindHandlers();
  created();
  return true;
}

void BusinessWindow::exec() {
  if (!window_) return;
  // No owner is named; application-modal keeps it above whatever opened it.
  window_->setWindowModality(Qt::ApplicationModal);
  window_->exec();
}

void BusinessWindow::created() {
  // The library runs inside the host: this ends the host program too.
  if (ConnectDatabase(db_) == 0) EndForFailedConnection();
  if (!d_.frameOnly) {
    limitTextsToColumns();
    if (d_.usesAmounts) amountDecimals_ = 2;
    for (const DictionaryList& list : d_.dictionaries)
      if (auto* combo = qobject_cast<QComboBox*>(component(list.combo)))
        FillDictionaryList(db_, *combo, list.kind);
    reset();
    if (d_.presetLookup && !d_.patientField.empty())
      lookUpPatient(Globals().presetPatientNumber);
  }
  LayoutWindowFrame(window_.get());
}

void BusinessWindow::limitTextsToColumns() {
  // A box takes no more than the column it is stored in holds, so a text is
  // stored alike on every engine instead of being refused by some: the
  // columns the save writes, and the column each bound box is tagged with.
  const std::string table = FormTable(db_, d_.formName);
  if (table.empty()) return;
  auto limit = [&](QWidget* box, const std::string& column) {
    if (const int chars = TextColumnLimit(table, column); box && chars > 0) SetTextLimit(box, chars);
  };
  for (const DocumentColumn& c : d_.columns)
    if (c.source == ColumnSource::Field) limit(component(c.field), c.column);
  for (const char* kind : {"401", "501"}) {
    for (QWidget* box : taggedControls(kind)) {
      const std::string tag = ComponentTagText(box);
      if (tag.size() > 6) limit(box, tag.substr(6));
    }
  }
}

void BusinessWindow::bindButton(const std::string& name, std::function<void()> step) {
  if (name.empty()) return;
  if (auto* button = FindComponentAs<QAbstractButton>(window_.get(), name))
    connect(button, &QAbstractButton::clicked, this, [step = std::move(step)] { step(); });
}

DateTime BusinessWindow::dateFieldOrNow(const std::string& name) const {
  DateTime date = LocalDateTimeNow();
  if (auto* box = qobject_cast<DateBox*>(component(name)))
    if (box->value().isValid()) date = DateTimeFromQt(box->value());
  return date;
}

void BusinessWindow::bindCommonHandlers() {
  bindButton(d_.newButton, [this] { reset(); });
  bindButton(d_.openButton, [this] { open(); });
  bindButton(d_.holdButton, [this] { hold(); });
  bindButton(d_.processButton, [this] { process(); });
  bindButton(d_.printButton, [this] { print(); });
  bindButton(d_.closeButton, [this] { close(); });
  if (!d_.windowClass.empty())
    BindPickerHandlers(window_.get(), d_.windowClass, db_,
                       [this](const std::string& patient) { lookUpPatient(patient); });
}

QWidget* BusinessWindow::component(const std::string& name) const {
  if (!window_ || name.empty()) return nullptr;
  auto found = components_.find(name);
  if (found != components_.end() && found->second) return found->second;
  QWidget* control = FindComponent(window_.get(), name);
  if (control) components_[name] = control;
  return control;
}

const std::vector<QPointer<QWidget>>& BusinessWindow::taggedControls(const std::string& kind) {
  auto found = taggedControls_.find(kind);
  if (found == taggedControls_.end()) {
    std::vector<QPointer<QWidget>> controls;
    for (QWidget* w : FindComponentsByTagPrefix(window_.get(), kind)) controls.emplace_back(w);
    found = taggedControls_.emplace(kind, std::move(controls)).first;
  }
  return found->second;
}

std::string BusinessWindow::fieldText(const std::string& name) const {
  return BoundControlText(component(name));
}

void BusinessWindow::setFieldText(const std::string& name, const std::string& text) {
  if (QWidget* w = component(name)) SetFieldControlText(w, text);
}

void BusinessWindow::reset() {
  if (!window_) return;
  Globals().documentStored = 0;
  documentPatient_.clear();
  documentId_ = 0;
  if (!kindsFound_) {
    for (ListView* list : window_->findChildren<ListView*>()) lists_.emplace_back(list);
    for (DateBox* box : window_->findChildren<DateBox*>()) dateBoxes_.emplace_back(box);
    kindsFound_ = true;
  }
  for (ListView* list : lists_)
    if (list) list->clearRows();
  const QDateTime now = DateTimeToQt(LocalDateTimeNow());
  for (DateBox* box : dateBoxes_)
    if (box) box->setValue(now);
  // Every bound edit is emptied and every bound combo shows its first item;
  // the number, the operator, the terminal and the amounts are set below.
  const QString numberField = QString::fromStdString(d_.numberField);
  for (QWidget* w : taggedControls("401"))
    if (w && w->objectName() != numberField) SetFieldControlText(w, "");
  for (QWidget* w : taggedControls("501")) ShowFirstItem(qobject_cast<QComboBox*>(w));
  if (!d_.statusField.empty()) ShowFirstItem(qobject_cast<QComboBox*>(component(d_.statusField)));
  for (const DictionaryList& list : d_.dictionaries)
    ShowFirstItem(qobject_cast<QComboBox*>(component(list.combo)));
  if (!d_.operatorField.empty()) setFieldText(d_.operatorField, ReadUserInfoFile());
  if (!d_.terminalField.empty()) setFieldText(d_.terminalField, TerminalNumberOfUser(db_));
  setFieldText(d_.numberField, NextDocumentNumber(db_, d_.formName, 0));
  for (const std::string& amount : d_.amountFields) setFieldText(amount, FormatFixed(0, 2));
  resetDocument();
}

void BusinessWindow::open() {
  const long long id = SplitPickResult(pickStoredDocument(d_.formName), component(d_.numberField));
  if (id <= 0) return;
  if (fieldText(d_.numberField).empty()) return;
  const std::string table = FormTable(db_, d_.formName);
  if (!d_.editRange.empty())
    LoadRecordToEdits(window_.get(), db_, table, id, d_.editRange.first, d_.editRange.last);
  if (!d_.comboRange.empty())
    LoadRecordToCombos(window_.get(), db_, table, id, d_.comboRange.first, d_.comboRange.last);
  if (!d_.dateRange.empty())
    LoadRecordToDates(window_.get(), db_, table, id, d_.dateRange.first, d_.dateRange.last);
  markDocumentStored(id);
  loadDocument(id);
}

void BusinessWindow::markDocumentStored(long long id) {
  Globals().documentStored = 1;
  documentId_ = id;
  documentPatient_ = fieldText(d_.patientField);
}

void BusinessWindow::startNewDocumentKeeping(const std::vector<std::string>& keptFields) {
  if (Globals().documentStored == 0) return;
  std::vector<std::string> kept;
  for (const std::string& field : keptFields) kept.push_back(fieldText(field));
  reset();
  for (size_t i = 0; i < keptFields.size(); ++i) setFieldText(keptFields[i], kept[i]);
}

void BusinessWindow::startNewDocumentFor(const std::string& patientNumber) {
  if (Globals().documentStored == 1 && patientNumber != documentPatient_)
    startNewDocumentKeeping({d_.patientField});
}

void BusinessWindow::print() {
  if (Globals().documentStored == 0) {
    ShowMessage(d_.printRefusal);
    return;
  }
  const std::string number = fieldText(d_.numberField);
  if (Printer())
    Printer()(d_.formName, number);
  else
    PrintThroughModule(WindowHandleOf(window_.get()), d_.formName, number);
}

void BusinessWindow::close() {
  if (window_) window_->close();
}

std::string BusinessWindow::pickStoredDocument(const std::string& formName) {
  if (Picker()) return Picker()(formName);
  return PickBusiness(WindowHandleOf(window_.get()), formName);
}

bool BusinessWindow::admitRegisteredPatient(const std::string& patientNumber) {
  const std::string status = SelectFieldByKey(db_, FormTable(db_, kRegistrationForm), "状态",
                                              "住院号", patientNumber);
  return status == kProcessed;
}

void BusinessWindow::lookUpPatient(const std::string& patientNumber) {
  setFieldText(d_.patientField, patientNumber);
  if (patientNumber.empty()) return;
  if (d_.registrationGate && !admitRegisteredPatient(patientNumber)) {
    // A held, a locked and a missing registration are refused alike.
    ShowMessage(kGateRefused);
    setFieldText(d_.patientField, "");
    return;
  }
  startNewDocumentFor(patientNumber);
  patientFound(patientNumber);
}

void BusinessWindow::pickRegisteredPatient() {
  const long long id =
      SplitPickResult(pickStoredDocument(kRegistrationForm), component(d_.patientField));
  if (id <= 0) return;
  const std::string patient = fieldText(d_.patientField);
  if (patient.empty()) return;
  lookUpPatient(patient);
}

bool BusinessWindow::requiredFieldsPresent(const std::vector<RequiredField>& fields) {
  for (const RequiredField& r : fields) {
    if (fieldText(r.field).empty()) {
      ShowMessage(r.message);
      if (QWidget* w = component(r.focus.empty() ? r.field : r.focus)) w->setFocus();
      return false;
    }
  }
  return true;
}

void BusinessWindow::roundAmounts() {
  for (const std::string& amount : d_.amountFields)
    setFieldText(amount, FormatFixed(TextToNumber(fieldText(amount)), amountDecimals_));
}

std::string BusinessWindow::refusal(const std::string& status) const {
  return d_.refusalBefore + status + d_.refusalAfter;
}

SaveOutcome BusinessWindow::saveHandler(int processing) {
  if (!window_) return SaveOutcome::Refused;
  if (d_.statusCheckBeforeBusy && !d_.statusField.empty()) {
    const std::string shown = fieldText(d_.statusField);
    if (shown == d_.blockingStatus) {
      ShowMessage(refusal(shown));
      return SaveOutcome::Refused;
    }
  }
  if (!requiredFieldsPresent(d_.required)) return SaveOutcome::Refused;
  // A stored document belongs to the patient it was stored or opened for: a
  // 住院号 typed over it without a new lookup would rewrite it with another
  // patient's number.
  if (Globals().documentStored == 1 && !documentPatient_.empty() &&
      !PatientStillLookedUp(*this, documentPatient_)) {
    if (QWidget* w = component(d_.patientField)) w->setFocus();
    return SaveOutcome::Refused;
  }
  const std::string pressed = processing ? d_.processButton : d_.holdButton;
  ShowBusyWindow(component(pressed));
  roundAmounts();
  const SaveOutcome outcome = save(processing);
  // Every message closes the busy window; a failed write may have shown
  // only the error dialog, so it is closed here in any case.
  CloseBusyWindow();
  // Processing starts a new document, also after a refusal; a failed write
  // keeps the document in the window so that nothing typed is lost.
  if (processing && outcome != SaveOutcome::Failed) reset();
  return outcome;
}

std::vector<std::pair<std::string, std::string>> BusinessWindow::documentValues(
    const std::string& number, const std::string& status) const {
  std::vector<std::pair<std::string, std::string>> values;
  for (const DocumentColumn& c : d_.columns) {
    std::string value;
    switch (c.source) {
      case ColumnSource::Number: value = number; break;
      case ColumnSource::Status: value = status; break;
      case ColumnSource::LoginName: value = ReadUserInfoFile(); break;
      case ColumnSource::Field: {
        QWidget* w = component(c.field);
        if (auto* box = qobject_cast<DateBox*>(w)) {
          const QDateTime v = box->value();
          value = v.isValid() ? DateText(DateTimeFromQt(v), 0) : std::string();
        } else {
          value = fieldText(c.field);
        }
        break;
      }
    }
    values.emplace_back(c.column, value);
  }
  return values;
}

SaveOutcome BusinessWindow::save(int processing) {
  const bool hasStatus = !d_.statusField.empty();
  const std::string shown = hasStatus ? fieldText(d_.statusField) : std::string();
  if (hasStatus && !d_.statusCheckBeforeBusy && shown == d_.blockingStatus) {
    ShowMessage(refusal(shown));
    return SaveOutcome::Refused;
  }
  if (!checkSave(processing)) return SaveOutcome::Refused;

  std::string status = processing ? kProcessed : kHeld;
  if (!processing && d_.holdKeepsShownStatus && hasStatus) status = shown;

  const std::string table = FormTable(db_, d_.formName);
  return Globals().documentStored == 0 ? storeNewDocument(table, status, processing)
                                       : updateStoredDocument(table, status, processing);
}

// A new document: the row, the side effects and the serial's advance are one
// transaction under a newly claimed number.
SaveOutcome BusinessWindow::storeNewDocument(const std::string& table, const std::string& status,
                                             int processing) {
  const std::string previewed = fieldText(d_.numberField);
  long long id = 0;
  const std::optional<std::string> number =
      SaveWithClaimedNumber(db_, d_.formName, [&](const ClaimedNumber& claim) {
        const std::string& claimed = claim.number;
        std::string columns, values;
        for (const auto& [column, value] : documentValues(claimed, status)) {
          if (!columns.empty()) columns += ",";
          columns += "[" + column + "]";
          if (!values.empty()) values += ",";
          values += Quote(value);
        }
        // The side effects name the document by the number shown.
        setFieldText(d_.numberField, claimed);
        if (InsertRecord(db_, table, "(" + columns + ") values (" + values + ")") != 1)
          return false;
        id = LastInsertedId(db_).value_or(0);
        return !processing || applySideEffects();
      });
  if (!number) {
    setFieldText(d_.numberField, previewed);
    return SaveOutcome::Failed;
  }
  return saved(processing, id);
}

// A stored document is rewritten through its row ID, never through its
// number alone (numbers of a group without its serial row repeat), and only
// while its stored status lets it be saved: a document another workstation
// processed (or blocked) meanwhile is not written again, so its side effects
// apply at most once.
SaveOutcome BusinessWindow::updateStoredDocument(const std::string& table,
                                                 const std::string& status, int processing) {
  const bool hasStatus = !d_.statusField.empty();
  const std::string shown = hasStatus ? fieldText(d_.statusField) : std::string();
  const std::string number = fieldText(d_.numberField);
  std::string assignments;
  for (const auto& [column, value] : documentValues(number, status)) {
    if (column == d_.numberColumn) continue;
    if (!assignments.empty()) assignments += ",";
    assignments += "[" + column + "]=" + Quote(value);
  }
  long long id = documentId_;
  const WriteActionResult result = RunWriteAction(db_, [&] {
    if (id <= 0) {
      QueryResult rows = RunQuery(db_, "select [ID] from " + table + " where [" +
                                           d_.numberColumn + "]=" + Quote(number) + ";");
      if (!rows.ok()) return false;
      if (rows.rowCount() != 1) {
        RefuseWriteAction(rows.rowCount() == 0 ? kDocumentGone : kDocumentAmbiguous);
        return false;
      }
      id = ParseCount(rows.text(size_t{0}));
    }
    if (!readStoredDocument(id)) return false;
    const std::string row = "[ID]=" + std::to_string(id);
    std::string condition = row;
    if (hasStatus) {
      condition += " and [状态]<>" + Quote(d_.blockingStatus);
      if (processing && d_.blockingStatus != kProcessed)
        condition += std::string(" and [状态]<>") + Quote(kProcessed);
    }
    const int changed = UpdateOneRecord(db_, table, assignments, condition);
    if (changed < 0) return false;
    if (changed == 0) {
      // Some engines count only rows whose values changed: a row that is
      // there and not blocked was saved with the values it had. Processing
      // always changes the status, so it never passes here by that way.
      QueryResult stored = RunQuery(db_, "select * from " + table + " where " + row + ";", 1);
      if (!stored.ok()) return false;
      if (stored.atEnd()) {
        RefuseWriteAction(kDocumentGone);
        return false;
      }
      const std::string storedStatus = stored.text("状态");
      if (hasStatus && (storedStatus == d_.blockingStatus ||
                        (processing && storedStatus == kProcessed))) {
        RefuseWriteAction(refusal(storedStatus.empty() ? shown : storedStatus));
        return false;
      }
    }
    return !processing || applySideEffects();
  });
  if (result != WriteActionResult::Committed) return SaveOutcome::Failed;
  return saved(processing, id);
}

SaveOutcome BusinessWindow::saved(int processing, long long id) {
  ShowMessage(processing ? d_.processedMessage : d_.heldMessage);
  markDocumentStored(id);
  return SaveOutcome::Saved;
}

void RunBusinessWindow(BusinessWindow& window) {
  if (window.create()) window.exec();
}

}  // namespace vx
