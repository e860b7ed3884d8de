#pragma once
// The one implementation of a business window's document lifecycle: create
// (own connection, dictionaries, reset, preset patient, frame), reset with a
// previewed number, open a stored document through the business picker, hold
// ("挂单(&S)"), process ("处理(&T)"), print, close, the busy window around a
// save and the registration gate of the patient lookups.
//
// A window brings a descriptor (its stored form, number column, fields and
// tags, required fields with their messages, status rule and texts) and
// overrides the few hooks where its document differs. Nothing of the
// lifecycle is written again in a window.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/database_ref.h"

class QDialog;
class QWidget;

namespace vx {

class DateBox;
class ListView;
struct DateTime;

// Where the value of one column of the document row comes from.
enum class ColumnSource {
  Number,     // the document's number
  Status,     // the status the save writes
  Field,      // the text of a field (a date box as its date, year-month-day)
  LoginName,  // the signed-in login, rewritten at every save
};

struct DocumentColumn {
  std::string column;
  ColumnSource source = ColumnSource::Field;
  std::string field;  // the component, for ColumnSource::Field
};

struct RequiredField {
  RequiredField(std::string f, std::string m, std::string takesFocus = "")
      : field(std::move(f)), message(std::move(m)), focus(std::move(takesFocus)) {}
  std::string field;    // component name
  std::string message;  // shown when it is empty
  std::string focus;    // takes the focus then ("": the field itself)
};

struct DictionaryList {
  std::string combo;  // component name
  std::string kind;   // setup_sz.类型
};

// Codes of bound controls loaded when a document is opened; empty when
// last < first.
struct TagRange {
  int first = 0;
  int last = -1;
  bool empty() const { return last < first; }
};

struct BusinessWindowDescriptor {
  std::string formName;  // the setup_biaodan key; handed to the picker and the printer
  std::string formFile;  // the stored window (":/forms/<formFile>.ui")
  // The window's class name, under which the shared picker handlers ("…",
  // "+", Enter in 住院号 or a bed field) list its controls.
  std::string windowClass;
  std::string title;     // the frame's title
  // Only the connection and the frame: no document, no buttons.
  bool frameOnly = false;

  // Component names of the six buttons ("" where the window has none).
  std::string newButton, openButton, holdButton, processButton, printButton, closeButton;

  std::string numberField;    // the disabled number edit (tag 401001 + column)
  std::string numberColumn;   // the column the number is stored in
  std::string statusField;    // the disabled status list, "" for windows without one
  std::string operatorField;  // 经办人 / 操作人 set to the login at reset, "" none
  std::string terminalField;  // 机台号 set to the user's terminal at reset, "" none

  bool usesAmounts = false;               // amountDecimals := 2 at creation
  std::vector<std::string> amountFields;  // "0.00" at reset, rounded before a save
  std::vector<DictionaryList> dictionaries;

  // The patient lookup: Enter in the patient field runs it (where the shared
  // handlers list it), and at creation it runs with the preset 住院号 when
  // presetLookup is set.
  std::string patientField;  // "" when the window looks no patient up
  bool presetLookup = false;
  // The lookup admits only a patient whose registration is processed.
  bool registrationGate = false;

  TagRange editRange, comboRange, dateRange;

  std::vector<RequiredField> required;  // in the order they are tested
  // The status that refuses a save; the refusal is before + status + after.
  std::string blockingStatus = "已处理";
  std::string refusalBefore, refusalAfter;
  // The blocking status is tested in the handler before the busy window
  // (a refusal there leaves the document in the window even when processing).
  bool statusCheckBeforeBusy = false;
  // Holding keeps the shown status instead of writing "未处理".
  bool holdKeepsShownStatus = false;

  std::vector<DocumentColumn> columns;  // the row's columns in insert order
  std::string processedMessage;         // after 处理
  std::string heldMessage;              // after 挂单
  std::string printRefusal;             // 打印 of a document never stored
};

// The outcome of one save routine.
enum class SaveOutcome {
  Saved,    // written (and, when processing, its side effects applied)
  Refused,  // a check before any write refused it with its message
  Failed,   // nothing was written: a write failed, or a row it depends on
            // changed meanwhile (said so); the fields stay as they were
};

class BusinessWindow : public QObject {
  Q_OBJECT

 public:
  explicit BusinessWindow(BusinessWindowDescriptor descriptor);
  ~BusinessWindow() override;

  const BusinessWindowDescriptor& descriptor() const { return d_; }
  QDialog* window() const { return window_.get(); }
  DatabaseRef& database() { return db_; }

  // Loads the stored window, binds its handlers and runs the created
  // handler. A connection that cannot be opened ends the program after its
  // message. False when the stored window cannot be loaded.
  bool create();
  // Shows the window modally; returns when it has been closed.
  void exec();

  // ---- the steps (each is also what its button runs)
  void reset();
  void open();
  SaveOutcome hold() { return saveHandler(0); }
  SaveOutcome process() { return saveHandler(1); }
  void print();
  void close();
  // The patient lookup: the text goes into the patient field; an empty text
  // ends it; the registration gate refuses an unprocessed registration
  // (message, field emptied); otherwise patientFound runs.
  void lookUpPatient(const std::string& patientNumber);
  // "…" beside the patient field: a registration chosen in the business
  // picker, then the lookup.
  void pickRegisteredPatient();
  // The gate alone: true when the patient's registration is "已处理".
  bool admitRegisteredPatient(const std::string& patientNumber);
  // The save routine (the checks, the write, the side effects, the message).
  SaveOutcome save(int processing);

  // ---- fields
  QWidget* component(const std::string& name) const;
  std::string fieldText(const std::string& name) const;
  void setFieldText(const std::string& name, const std::string& text);

 protected:
  // Window-specific parts of the reset (lists, figures); runs after the
  // common fields were reset.
  virtual void resetDocument() {}
  // Window-specific loading after an opened record was loaded by its tags.
  virtual void loadDocument(long long /*id*/) {}
  // The patient lookup found an admissible patient.
  virtual void patientFound(const std::string& /*patientNumber*/) {}
  // Further checks inside the save routine, after the status check and
  // before anything is written; false refuses the save (the hook shows its
  // message).
  virtual bool checkSave(int /*processing*/) { return true; }
  // Inside the save's transaction, before the row `id` of a stored document
  // is rewritten (never for a new document): reads what the side effects
  // need to know of the document as it was stored. False rolls the save
  // back, as applySideEffects.
  virtual bool readStoredDocument(long long /*id*/) { return true; }
  // The side effects of processing, in the save's transaction after the
  // document's row was written. False rolls the whole save back: a write
  // failed (reported), or a row it needs changed meanwhile, which it names
  // with RefuseWriteAction. It shows nothing and asks nothing itself.
  virtual bool applySideEffects() { return true; }
  // The values of the document's row, in column order (the number first).
  virtual std::vector<std::pair<std::string, std::string>> documentValues(
      const std::string& number, const std::string& status) const;
  // Binds handlers of the window's own controls; runs once after loading.
  virtual void bindHandlers() {}

  // A lookup that found no stored document of its own starts a new one:
  // when the window holds a stored document, it is left as it was stored and
  // the window resets (a new previewed number, status "未处理"), keeping the
  // texts of `keptFields`, so that a later save never writes the data looked
  // up now over a document of someone else. Nothing happens to a new document.
  void startNewDocumentKeeping(const std::vector<std::string>& keptFields);
  // The patient lookup's form of it: a stored document of the patient now in
  // the patient field stays (the lookup refreshes it); one of another patient
  // gives way to a new document with that patient.
  void startNewDocumentFor(const std::string& patientNumber);
  // The document in the window is stored (saved or loaded) in the row `id`:
  // the next save updates that row, and the document belongs to the patient
  // the patient field shows now.
  void markDocumentStored(long long id);

  // The first empty field of `fields` refuses: its message is shown and the
  // field it names takes the focus, so the user types where it is missing.
  bool requiredFieldsPresent(const std::vector<RequiredField>& fields);

  // The window's amount decimals (2 for windows with amounts).
  int amountDecimals() const { return amountDecimals_; }
  // Connects a button of the stored window to a step; a window without that
  // button (or an empty name) binds nothing.
  void bindButton(const std::string& name, std::function<void()> step);
  // The date shown in a date box; now when the box is missing or empty.
  DateTime dateFieldOrNow(const std::string& name) const;
  // A stored document of `formName` chosen in the business picker (a pick result).
  std::string pickStoredDocument(const std::string& formName);

 private:
  void created();
  void limitTextsToColumns();
  void bindCommonHandlers();
  SaveOutcome saveHandler(int processing);
  void roundAmounts();
  std::string refusal(const std::string& status) const;
  SaveOutcome storeNewDocument(const std::string& table, const std::string& status,
                               int processing);
  SaveOutcome updateStoredDocument(const std::string& table, const std::string& status,
                                   int processing);
  SaveOutcome saved(int processing, long long id);

  BusinessWindowDescriptor d_;
  std::unique_ptr<QDialog> window_;
  // The patient of the stored document in the window ("" for a new one).
  std::string documentPatient_;
  DatabaseRef db_;
  int amountDecimals_ = 0;
  // The row ID of the stored document in the window (0: not known).
  long long documentId_ = 0;
  // The stored window's controls do not change once it is loaded: each is
  // looked up once, by name and by its tag's kind.
  mutable std::map<std::string, QPointer<QWidget>> components_;
  std::map<std::string, std::vector<QPointer<QWidget>>> taggedControls_;
  const std::vector<QPointer<QWidget>>& taggedControls(const std::string& kind);
  std::vector<QPointer<ListView>> lists_;
  std::vector<QPointer<DateBox>> dateBoxes_;
  bool kindsFound_ = false;
};

// Runs the window of a descriptor (or of a subclass made by `make`) as the
// registry's runner does: create, then exec.
void RunBusinessWindow(BusinessWindow& window);

// ---- outside modules the windows call

// The business picker the windows open documents and patients with: by
// default 选择业务 of pickbiz.so; tests install one that answers a prepared
// pick result. An empty function restores the module.
using BusinessPicker = std::function<std::string(const std::string& formName)>;
void SetBusinessPicker(BusinessPicker picker);

// The form printer (打印表单 of formprint.so) with the form and the document
// number; its result is not used. Replaceable for tests; the default calls
// the module in the program folder.
using FormPrinter = std::function<void(const std::string& formName, const std::string& number)>;
void SetFormPrinter(FormPrinter printer);

}  // namespace vx
