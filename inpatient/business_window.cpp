#include "inpatient/business_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <iostream>

#include "inpatient/dictionary_lists.h"
#include "inpatient/document_numbering.h"
#include "inpatient/field_binding.h"
#include "inpatient/module_globals.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/picker_handlers.h"
#include "inpatient/pickers.h"
#include "inpatient/record_access.h"
#include "platform/module/module_call.h"
#include "platform/odbc/column_sizes.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "platform/ui/amount_box.h"
#include "platform/ui/date_box.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/text_limit.h"
#include "platform/ui/window_frame.h"
#include "shared/database_connection.h"
#include "shared/date_text.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"

namespace vx {
namespace {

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
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    // Emptying a box that is empty and has nothing to undo or redo leaves it
    // as it is (clearing its document would only build it again).
    const QTextDocument* doc = plain->document();
    if (text.empty() && doc->isEmpty() && !doc->isUndoAvailable() && !doc->isRedoAvailable() &&
        !doc->isModified())
      return;
    plain->setPlainText(QString::fromStdString(text));
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    rich->setPlainText(QString::fromStdString(text));
  } else {
    SetControlText(w, text);
  }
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

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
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
  window_->setWindowTitle(QString::fromStdString(d_.formName));
  if (auto* title = FindComponentAs<QLabel>(window_.get(), kFrameTitleName))
    title->setText(QString::fromStdString(d_.formName));
  // The frame (drag, close button) is bound before anything can be shown;
  // it is fitted again as the last step of the created handler.
  BindWindowFrame(window_.get());
  window_->installEventFilter(this);
  if (!d_.frameOnly) bindCommonHandlers();
  bindHandlers();
  created();
  return true;
}

bool BusinessWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_.get()) return QObject::eventFilter(watched, event);
  // A key the focused control leaves alone comes up to the window, where
  // the dialog would close on Esc: with typed data it does nothing.
  const bool escape =
      event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  if (escape && somethingTyped()) return true;
  // Closing the window (its close box, Esc, anything that closes it)
  // settles a save left unsettled first, which may keep it open.
  if ((escape || event->type() == QEvent::Close) && !settled(Press::Close)) {
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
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
    limitBoxes();
    if (d_.usesAmounts) amountDecimals_ = 2;
    // A list the database could not be reached for stays empty; the reset
    // that follows reads too, and tells the outage.
    for (const DictionaryList& list : d_.dictionaries)
      if (auto* combo = qobject_cast<QComboBox*>(component(list.combo)))
        FillDictionaryList(db_, *combo, list.kind);
    reset();
    if (d_.presetLookup && !d_.patientField.empty())
      lookUpPatient(Globals().presetPatientNumber);
    // The window opens with the keyboard in its first field (it takes it
    // once the window is shown and active).
    focusFirstField();
  }
  LayoutWindowFrame(window_.get());
  noteNothingTyped();
}

void BusinessWindow::limitBoxes() {
  // A box takes what its column holds, so that what it shows is what is
  // stored, alike on every engine: an amount box only amounts of the money
  // columns, a box of a long text any text, every other bound box (the
  // fields the save writes, every box tagged with a column) the characters
  // of a text column.
  for (const std::string& amount : d_.amountFields)
    SetAmountBox(component(amount), kAmountDigits, kAmountPlaces);
  auto limit = [&](QWidget* box) {
    if (!box) return;
    const std::string name = box->objectName().toStdString();
    if (!Listed(d_.amountFields, name) && !Listed(d_.longTextFields, name))
      SetTextLimit(box, kTextColumnChars);
  };
  for (const DocumentColumn& c : d_.columns)
    if (c.source == ColumnSource::Field) limit(component(c.field));
  for (const char* kind : {"401", "501"})
    for (QWidget* box : taggedControls(kind)) limit(box);
}

void BusinessWindow::bindButton(const std::string& name, std::function<void()> step, Press press) {
  if (name.empty()) return;
  if (auto* button = FindComponentAs<QAbstractButton>(window_.get(), name))
    connect(button, &QAbstractButton::clicked, this, [this, name, press, step = std::move(step)] {
      if (!settled(press, name)) return;
      // A save made by this press remembers it.
      const std::string outer = std::exchange(pressing_, name);
      step();
      pressing_ = outer;
    });
}

DateTime BusinessWindow::dateFieldOrNow(const std::string& name) const {
  DateTime date = LocalDateTimeNow();
  if (auto* box = qobject_cast<DateBox*>(component(name)))
    if (box->value().isValid()) date = DateTimeFromQt(box->value());
  return date;
}

void BusinessWindow::bindCommonHandlers() {
  bindButton(d_.newButton, [this] { startNewDocument(); }, Press::New);
  bindButton(d_.openButton, [this] { open(); }, Press::Open);
  bindButton(d_.holdButton, [this] { hold(); }, Press::Save);
  bindButton(d_.processButton, [this] { process(); }, Press::Save);
  bindButton(d_.printButton, [this] { print(); });
  bindButton(d_.closeButton, [this] { close(); }, Press::Close);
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
  lookedUpPatient_.clear();
  documentId_ = 0;
  storedRow_.clear();
  partlyRead_ = false;
  // The number and the terminal shown stay when the database cannot be
  // reached to read new ones: a new document claims its number when it is
  // saved, and a box emptied by an outage would only refuse the save.
  StepReads reads;
  const std::string shownNumber = fieldText(d_.numberField);
  const std::string shownTerminal = d_.terminalField.empty() ? std::string() : fieldText(d_.terminalField);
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
  if (!d_.operatorField.empty() || !d_.terminalField.empty()) {
    // The operator and the terminal are of one login: read once.
    const std::string login = ReadUserInfoFile();
    if (!d_.operatorField.empty()) setFieldText(d_.operatorField, login);
    if (!d_.terminalField.empty())
      setFieldText(d_.terminalField, reads.take(TerminalNumberOfLogin(db_, login), shownTerminal));
  }
  setFieldText(d_.numberField, reads.take(NextDocumentNumber(db_, d_.formName, 0), shownNumber));
  for (const std::string& amount : d_.amountFields) setFieldText(amount, FormatCents(0));
  resetDocument();
  noteNothingTyped();
  if (reads.unreachable()) TellDatabaseUnreachable();
}

void BusinessWindow::startNewDocument() {
  reset();
  focusFirstField();
}

void BusinessWindow::focusFirstField() {
  const bool patientKnown = !lookedUpPatient_.empty() && !d_.fieldAfterPatient.empty();
  QWidget* first = component(patientKnown ? d_.fieldAfterPatient : d_.patientField);
  if (!first || !first->isEnabled()) return;
  first->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(first)) edit->selectAll();
}

void BusinessWindow::open() {
  if (!settled(Press::Open)) return;
  const std::string shown = fieldText(d_.numberField);
  const long long id = SplitPickResult(pickStoredDocument(d_.formName), component(d_.numberField));
  if (id <= 0) return;
  if (fieldText(d_.numberField).empty()) return;
  const Answer<std::string> table = FormTable(db_, d_.formName);
  const QueryResult row = ReadRecord(db_, table.valueOr(""), id);
  if (table.unreachable() || row.unreachable()) {
    // Nothing of it was read: the window shows what it showed.
    setFieldText(d_.numberField, shown);
    TellDatabaseUnreachable();
    return;
  }
  if (!showStoredDocument(id, row, d_.editRange, d_.comboRange, d_.dateRange)) return;
  partlyRead_ = tellOutage(!loadDocument(id));
  noteNothingTyped();
}

bool BusinessWindow::loadStoredDocument(long long id, TagRange edits, TagRange combos,
                                        TagRange dates) {
  const Answer<std::string> table = FormTable(db_, d_.formName);
  const QueryResult row = ReadRecord(db_, table.valueOr(""), id);
  // A row the database could not be reached for is no answer: the window
  // stays as it was.
  if (tellOutage(table.unreachable() || row.unreachable())) return false;
  return showStoredDocument(id, row, edits, combos, dates);
}

bool BusinessWindow::showStoredDocument(long long id, const QueryResult& row, TagRange edits, TagRange combos,
                                        TagRange dates) {
  if (!row.ok() || row.atEnd()) {
    ShowMessage(kDocumentUnreadText);
    reset();
    return false;
  }
  if (!edits.empty()) FillRecordToEdits(window_.get(), row, edits.first, edits.last);
  if (!combos.empty()) FillRecordToCombos(window_.get(), row, combos.first, combos.last);
  if (!dates.empty()) FillRecordToDates(window_.get(), row, dates.first, dates.last);
  markDocumentStored(id, row);
  return true;
}

void BusinessWindow::markDocumentStored(long long id, const QueryResult& row) {
  Globals().documentStored = 1;
  documentId_ = id;
  lookedUpPatient_ = fieldText(d_.patientField);
  showsSamePatient_ = true;
  // Each column the save writes, as the row held it: the save rewrites the
  // row only while it still does.
  storedRow_.clear();
  if (row.unreachable() || !row.ok() || row.atEnd()) return;
  for (const DocumentColumn& c : d_.columns) storedRow_.emplace_back(c.column, row.field(c.column));
}

void BusinessWindow::startNewDocumentKeeping(const std::vector<std::string>& keptFields) {
  if (Globals().documentStored == 0) return;
  std::vector<std::string> kept;
  for (const std::string& field : keptFields) kept.push_back(fieldText(field));
  reset();
  for (size_t i = 0; i < keptFields.size(); ++i) setFieldText(keptFields[i], kept[i]);
}

void BusinessWindow::takePatient(const std::string& patientNumber,
                                 const std::vector<std::string>& keptFields) {
  showsSamePatient_ = patientNumber == lookedUpPatient_;
  if (Globals().documentStored == 1 && patientNumber != lookedUpPatient_)
    startNewDocumentKeeping(keptFields);
  setFieldText(d_.patientField, patientNumber);
  lookedUpPatient_ = patientNumber;
}

bool BusinessWindow::lookedUpPatientStillShown() {
  if (!lookedUpPatient_.empty() && fieldText(d_.patientField) == lookedUpPatient_) return true;
  ShowMessage(PatientChangedText(d_.patientField));
  if (QWidget* w = component(d_.patientField)) w->setFocus();
  return false;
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

Answer<bool> BusinessWindow::admitRegisteredPatient(const std::string& patientNumber) {
  const Answer<std::string> table = FormTable(db_, kAdmissionRegistrationForm);
  if (table.unreachable()) return Answer<bool>::Unreachable();
  return SelectFieldByKey(db_, table.value(), "状态", "住院号", patientNumber)
      .map([](const std::string& status) { return status == kStatusProcessed; });
}

void BusinessWindow::lookUpPatient(const std::string& patientNumber) {
  if (!settled(Press::Lookup)) return;
  setFieldText(d_.patientField, patientNumber);
  if (patientNumber.empty()) return;
  if (d_.registrationGate) {
    const Answer<bool> admitted = admitRegisteredPatient(patientNumber);
    // A registration the database could not be reached for is no answer:
    // the number stays for the next lookup, and nothing is saved meanwhile.
    if (tellOutage(admitted.unreachable())) return;
    if (!admitted.value()) {
      // A held, a locked and a missing registration are refused alike.
      ShowMessage(kRegistrationNotAdmittedText);
      setFieldText(d_.patientField, "");
      return;
    }
  }
  takePatient(patientNumber);
  partlyRead_ = tellOutage(!patientFound(patientNumber));
}

bool BusinessWindow::tellOutage(bool unreachable) {
  if (!unreachable) return false;
  TellDatabaseUnreachable();
  partlyRead_ = true;
  return true;
}

bool BusinessWindow::shownDataComplete() {
  if (!partlyRead_) return true;
  ShowMessage(kPartlyReadText);
  if (QWidget* w = component(d_.patientField)) w->setFocus();
  return false;
}

void BusinessWindow::noteUntyped(const std::string& name) {
  for (const auto& [shownName, shown] : shownFields())
    if (shownName == name)
      for (auto& [untypedName, untyped] : untyped_)
        if (untypedName == name) untyped = shown;
}

std::vector<std::pair<std::string, std::string>> BusinessWindow::shownFields() const {
  std::vector<std::pair<std::string, std::string>> shown;
  if (!window_) return shown;
  // Every box a user types or chooses in (not the editors inside a combo or
  // a date box, which have names of Qt's own), and every list, row by row.
  for (const QWidget* w : window_->findChildren<QWidget*>()) {
    const std::string name = w->objectName().toStdString();
    if (name.empty() || name.rfind("qt_", 0) == 0) continue;
    if (const auto* list = qobject_cast<const ListView*>(w)) {
      std::string rows;
      for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 0; c < list->columnCount(); ++c) rows += list->trueValue(r, c) + '\t';
      shown.emplace_back(name, rows);
    } else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
               qobject_cast<const DateBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
               qobject_cast<const QTextEdit*>(w)) {
      shown.emplace_back(name, BoundControlText(w));
    }
  }
  return shown;
}

void BusinessWindow::leaveUnsettled(StoredCheck stored, std::function<void()> showStored, bool keepsDocument) {
  UnsettledSave save;
  save.stored = std::move(stored);
  save.showStored = std::move(showStored);
  save.button = pressing_;
  save.keepsDocument = keepsDocument;
  save.shown = shownFields();
  save.numberBefore = fieldText(d_.numberField);
  unsettled_ = std::move(save);
}

void BusinessWindow::whenStoredThen(std::function<void()> followUp) {
  if (unsettled_) unsettled_->followUp = std::move(followUp);
}

void BusinessWindow::claimNotStored(const StoredCheck& unsettled, const std::string& numberField,
                                    const std::string& previewed, std::function<void()> showStored,
                                    bool keepsDocument) {
  if (unsettled) {
    leaveUnsettled(unsettled, std::move(showStored), keepsDocument);
    unsettled_->numberBefore = previewed;
  } else {
    setFieldText(numberField, previewed);
  }
}

bool BusinessWindow::settled(Press press, const std::string& button) {
  if (!unsettled_) return true;
  const StoredLook look = unsettled_->stored();
  if (look == StoredLook::Unreachable || look == StoredLook::Failed) {
    // A look whose read failed says why, and that the result is still not
    // known; an outage is told as such. Closing is the one press that may
    // leave the result unknown: the user is asked (and told to look later).
    if (look == StoredLook::Failed) ReportFailedLook(db_);
    if (press == Press::Close &&
        AskConfirm(look == StoredLook::Failed ? kCloseUncheckedText : kCloseUnsettledText)) {
      unsettled_.reset();
      return true;
    }
    if (press != Press::Close) {
      if (look == StoredLook::Unreachable)
        TellDatabaseUnreachable();
      else
        ShowMessage(kSaveUnsettledText);
    }
    return false;
  }
  const UnsettledSave earlier = std::move(*unsettled_);
  unsettled_.reset();
  if (look == StoredLook::NotStored) {
    // Nothing was stored: the window holds the document unsaved, under the
    // number it showed before. Only the same save goes on with it; another
    // (a window may have two) would leave this one unsaid.
    setFieldText(d_.numberField, earlier.numberBefore);
    if (press == Press::Save && button == earlier.button) return true;
    ShowMessage(kEarlierSaveNotStoredText);
    return false;
  }
  // What was edited since the save is not in the stored document: the
  // window shows that document (a document that moves on needs no putting
  // back), and says what was not taken.
  const std::vector<std::pair<std::string, std::string>> now = shownFields();
  std::vector<std::string> edited;
  for (const auto& [name, text] : earlier.shown)
    for (const auto& [shownName, shownText] : now)
      if (shownName == name && shownText != text) edited.push_back(name);
  if (!edited.empty() && earlier.keepsDocument)
    for (const auto& [name, text] : earlier.shown) {
      if (!Listed(edited, name)) continue;
      QWidget* w = component(name);
      if (qobject_cast<DateBox*>(w)) {
        SetDateControlText(w, text);
      } else if (!qobject_cast<ListView*>(w)) {
        setFieldText(name, text);
      }
    }
  earlier.showStored();
  if (!edited.empty()) ShowMessage(EditNotTakenText(edited));
  if (earlier.followUp) earlier.followUp();
  if (!edited.empty() || (!button.empty() && button == earlier.button)) return false;
  // A save that moved on leaves a new document: only what does not work on
  // the document in the window goes on.
  return earlier.keepsDocument || press == Press::Lookup || press == Press::Open || press == Press::Close;
}

void BusinessWindow::pickRegisteredPatient() {
  const long long id =
      SplitPickResult(pickStoredDocument(kAdmissionRegistrationForm), component(d_.patientField));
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

void RunBusinessWindow(BusinessWindow& window) {
  if (window.create()) window.exec();
}

}  // namespace vx
