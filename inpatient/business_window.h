#pragma once
// The one implementation of a business window's document lifecycle: create
// (own connection, dictionaries, box limits, reset, preset patient, frame),
// reset with a previewed number, open a stored document through the business
// picker, hold ("挂单(&S)"), process ("处理(&T)"), print, close, the busy
// window around a save and the registration gate of the patient lookups.
//
// A window brings a descriptor (business_descriptor.h) and overrides the few
// hooks where its document differs. Nothing of the lifecycle is written again
// in a window. The save path (checks, the write of a new or a stored
// document, the side effects) is in business_window_save.cpp.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inpatient/business_descriptor.h"
#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "shared/write_action.h"

class QDialog;
class QWidget;

namespace vx {

class DateBox;
class ListView;
class QueryResult;
struct DateTime;

// The outcome of one save routine.
enum class SaveOutcome {
  Saved,    // written (and, when processing, its side effects applied)
  Refused,  // a check before any write refused it with its message
  Failed,   // nothing was written: a write failed, or a row it depends on
            // changed meanwhile (said so); the fields stay as they were
};

// A stored document another workstation saved since this window loaded it:
// nothing is written, and the user opens it again to see what it holds now.
inline constexpr const char* kDocumentChangedElsewhereText =
    "您好，此单据已在其他工作站修改，请重新打开此单据！谢谢！";

// A stored document whose row cannot be read (gone, or the database did not
// answer): it is not shown, and never saved over.
inline constexpr const char* kDocumentUnreadText = "您好，此单据无法读取，请重新打开此单据！谢谢！";

// A save refused while the window shows what a lookup or an opening could
// not read completely because the database could not be reached.
inline constexpr const char* kPartlyReadText =
    "您好，数据库无法连接时窗口中的资料未能读取完整，请重新查找或打开后再保存！谢谢！";

// A save whose result was not known turned out not stored: said to a press
// other than a save, which then does nothing, so that the document shown is
// not dropped unsaid.
inline constexpr const char* kEarlierSaveNotStoredText =
    "您好，连接中断时保存的单据未存入数据库，窗口中的单据尚未保存，请重新保存！谢谢！";
// Closing while a save's result cannot be known yet (asked): the database
// cannot be reached, or the look for the save failed (said before).
inline constexpr const char* kCloseUnsettledText =
    "您好，数据库暂时无法连接，连接中断时保存的单据是否已存入尚无法确认，关闭后请重新打开单据核对。\r\n是否关闭窗口？";
inline constexpr const char* kCloseUncheckedText =
    "您好，连接中断时保存的单据是否已存入尚无法确认，关闭后请重新打开单据核对。\r\n是否关闭窗口？";

// The earlier save of a document was stored before the fields named were
// changed: the changes are not taken, and the document keeps what it holds.
inline std::string EditNotTakenText(const std::vector<std::string>& fields) {
  std::string named;
  for (const std::string& field : fields) named += (named.empty() ? "" : "、") + field;
  return "您好，此单据在修改前已经存入，对" + named + "的修改未被采用，单据保持存入时的内容！谢谢！";
}

// A save refused for an amount box that holds no amount, or an amount the
// money columns cannot hold.
inline std::string NotAnAmountText(const std::string& field) {
  return "您好，" + field + "不是有效的金额，请重新核对！谢谢！";
}
inline std::string AmountTooLargeText(const std::string& field) {
  return "您好，" + field + "超出金额的范围，请重新核对！谢谢！";
}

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

  // What a press of the user is, for a save whose result was not known: it
  // settles that save first (settled()).
  enum class Press { Save, New, Lookup, Open, Close, Other };

  // ---- the steps (each is also what its button runs)
  void reset();
  // 新建, and the end of 处理: a new document (reset) that the user fills
  // next, from its first field, which takes the keyboard.
  void startNewDocument();
  // The first field a user fills takes the keyboard, with what it shows
  // selected, so that what is typed replaces it: the patient field, or,
  // once the patient is known, the field filled after it where the window
  // has one.
  void focusFirstField();
  void open();
  SaveOutcome hold() { return saveHandler(0); }
  SaveOutcome process() { return saveHandler(1); }
  void print();
  void close();
  // The patient lookup: the text goes into the patient field; an empty text
  // ends it; the registration gate refuses an unprocessed registration
  // (message, field emptied); otherwise the patient is taken (takePatient)
  // and patientFound runs.
  void lookUpPatient(const std::string& patientNumber);
  // "…" beside the patient field: a registration chosen in the business
  // picker, then the lookup.
  void pickRegisteredPatient();
  // The gate alone: true when the patient's registration is "已处理".
  Answer<bool> admitRegisteredPatient(const std::string& patientNumber);
  // The save routine (the checks, the write, the side effects, the message).
  SaveOutcome save(int processing);

  // The patient the document and the figures in the window belong to: the
  // one a lookup or picker took, or the stored document's own; "" when none
  // (a new document, or a patient only typed in).
  const std::string& lookedUpPatient() const { return lookedUpPatient_; }
  // What a lookup shows in `field` of its patient where the database could
  // not be reached for it: what the field shows while the window shows that
  // same patient (looked up again, or a stored document's own), "" after a
  // lookup of another one, so that no data of the patient shown before
  // stands beside this one's number.
  std::string patientStandIn(const std::string& field) const {
    return showsSamePatient_ ? fieldText(field) : std::string();
  }

  // ---- fields
  QWidget* component(const std::string& name) const;
  std::string fieldText(const std::string& name) const;
  void setFieldText(const std::string& name, const std::string& text);

 protected:
  // Window-specific parts of the reset (lists, figures); runs after the
  // common fields were reset.
  virtual void resetDocument() {}
  // Window-specific loading after an opened record was loaded by its tags;
  // false when something could not be read because the database could not
  // be reached (the opening tells so).
  virtual bool loadDocument(long long /*id*/) { return true; }
  // The patient lookup found an admissible patient; false as loadDocument.
  virtual bool patientFound(const std::string& /*patientNumber*/) { return true; }
  // What the checks of a save found.
  enum class SaveCheck {
    Pass,
    Refused,      // the check showed its message
    Unreachable,  // what it checks could not be read (the save tells so)
  };
  // Further checks inside the save routine, after the status check and
  // before anything is written.
  virtual SaveCheck checkSave(int /*processing*/) { return SaveCheck::Pass; }
  // Inside the save's transaction, before the row `id` of a stored document
  // is rewritten (never for a new document): reads what the side effects
  // need to know of the document as it was stored. Anything but kept rolls
  // the save back, as applySideEffects.
  virtual WriteStep readStoredDocument(long long /*id*/) { return WriteStep::Keep(); }
  // The side effects of processing, in the save's transaction after the
  // document's row was written. Anything but kept rolls the whole save
  // back: a write failed (reported), or a row it needs changed meanwhile,
  // which the refusal names. It shows nothing and asks nothing itself.
  virtual WriteStep applySideEffects() { return WriteStep::Keep(); }
  // The values of the document's row, in column order (the number first).
  virtual std::vector<std::pair<std::string, std::string>> documentValues(
      const std::string& number, const std::string& status) const;
  // Binds handlers of the window's own controls; runs once after loading.
  virtual void bindHandlers() {}
  // Esc does nothing while something was typed, ticked or removed in a box
  // or a list since the document was new, opened or saved by the window's
  // own save, or, in a list that a step of the window loads or stores on its
  // own, since that step (noteUntyped). Closing the window otherwise (close
  // box, 关闭, Esc) settles a save left unsettled first (settled, as a
  // close), which may keep it open.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // What the box or list `name` shows now was loaded from the database or
  // stored there by a step of the window's own, apart from a save of the
  // document: nothing in it counts as typed until it changes again.
  void noteUntyped(const std::string& name);

  // A lookup that found no stored document of its own starts a new one:
  // when the window holds a stored document, it is left as it was stored and
  // the window resets (a new previewed number, status "未处理"), keeping the
  // texts of `keptFields`, so that a later save never writes the data looked
  // up now over a document of someone else. Nothing happens to a new document.
  void startNewDocumentKeeping(const std::vector<std::string>& keptFields);
  // Every lookup and picker that fills the window with a patient's data
  // calls this first: a stored document of another patient gives way to a
  // new document (keeping the texts of `keptFields`), one of the same patient
  // stays. Then `patientNumber` is the patient looked up, shown in the
  // patient field.
  void takePatient(const std::string& patientNumber,
                   const std::vector<std::string>& keptFields = {});
  // True while the patient field still names the patient looked up (a
  // stored document's own included); otherwise says so and gives the field
  // the focus. Money and beds follow only the patient looked up.
  bool lookedUpPatientStillShown();
  // Loads the stored row `id` of the window's table, read once, into the
  // controls of the three ranges, and makes it the document in the window
  // (markDocumentStored), remembering what the row held.
  // False (said so, the window set for a new document) when the row cannot
  // be read.
  bool loadStoredDocument(long long id, TagRange edits, TagRange combos, TagRange dates);
  // The same with the row already read (and asked whether it was reached).
  bool showStoredDocument(long long id, const QueryResult& row, TagRange edits, TagRange combos,
                          TagRange dates);
  // The document in the window is stored in the row `id`: the next save
  // updates that row, only while it still holds `row` (as read when the
  // window loaded or wrote it), and the document belongs to the patient the
  // patient field shows now.
  void markDocumentStored(long long id, const QueryResult& row);

  // ---- reads and saves that could not reach the database
  // A lookup or an opening that could not read all it shows marks the window
  // (true); one that read everything, and a new document, clear the mark.
  void setPartlyRead(bool partly) { partlyRead_ = partly; }
  // For a step that reads part of what the window shows: when `unreachable`,
  // tells the user that the database cannot be reached and marks the window
  // partly read; returns `unreachable`.
  bool tellOutage(bool unreachable);
  // False, after saying so and giving the patient field the focus, while the
  // window is marked partly read: nothing is saved from what it shows.
  bool shownDataComplete();

  // A save whose commit went unanswered and whose result could not be read
  // (the database could not be reached again) is one state of the window:
  // every press settles it first (settled). `stored` looks for it;
  // `showStored` shows it stored (its message, the window's stored state).
  // It was made by the press being handled; a hold keeps its document in the
  // window, other saves move on once stored (whenStoredThen).
  void leaveUnsettled(StoredCheck stored, std::function<void()> showStored, bool keepsDocument);
  // What the press that left its save unsettled does after a save found
  // stored (the follow-ups of a processing); runs after showStored. Nothing
  // when no save is left unsettled.
  void whenStoredThen(std::function<void()> followUp);
  // After a save under a claimed number that is not known stored: one that
  // may be (`unsettled`, from SaveWithClaimedNumber) keeps the claimed number
  // in the window and is left unsettled (moving on once stored); one that
  // is not shows `previewed` in `numberField` again.
  void claimNotStored(const StoredCheck& unsettled, const std::string& numberField, const std::string& previewed,
                      std::function<void()> showStored, bool keepsDocument = false);
  // Runs first in every press: settles a save left unsettled. It looks:
  // while it cannot, it says so (that the database cannot be reached, or the
  // error of the look's failed read) and the press does nothing (closing
  // asks whether to close all the same). A save found stored is shown stored;
  // what was edited since is named as not taken, and the press then does
  // nothing (a document the save kept in the window shows its boxes as
  // stored again; a list keeps the rows it shows, which the next lookup
  // reads again). Otherwise the press goes on on that document, unless it
  // was the very press of that save, or the save moved on to a new document
  // and the press would work on that one. A save found not stored lets the
  // same save (the same button) go on with what the window shows; any other
  // press, another save included, says so and does nothing. True when the
  // press goes on.
  bool settled(Press press, const std::string& button = "");

  // The first empty field of `fields` refuses: its message is shown and the
  // field it names takes the focus, so the user types where it is missing.
  bool requiredFieldsPresent(const std::vector<RequiredField>& fields);
  // Every amount box as the cent it shows, exactly: a box that holds no
  // amount, or one the money columns cannot hold, refuses (its message, the
  // focus on it) and nothing is changed.
  bool roundAmounts();

  // The window's amount decimals (2 for windows with amounts).
  int amountDecimals() const { return amountDecimals_; }
  // Connects a button of the stored window to a step, which a save left
  // unsettled is settled before (settled, as a press of kind `press`); a
  // window without that button (or an empty name) binds nothing.
  void bindButton(const std::string& name, std::function<void()> step, Press press = Press::Other);
  // The date shown in a date box; now when the box is missing or empty.
  DateTime dateFieldOrNow(const std::string& name) const;
  // A stored document of `formName` chosen in the business picker (a pick result).
  std::string pickStoredDocument(const std::string& formName);

 private:
  void created();
  void limitBoxes();
  void bindCommonHandlers();
  SaveOutcome saveHandler(int processing);
  SaveOutcome checkedSave(int processing);
  std::string refusal(const std::string& status) const;
  SaveOutcome storeNewDocument(const std::string& table, const std::string& status,
                               int processing);
  SaveOutcome updateStoredDocument(const std::string& table, const std::string& status,
                                   int processing);
  WriteStep rewriteStoredRow(const std::string& table, long long id,
                             const std::string& assignments, int processing);
  SaveOutcome saved(int processing, long long id, const QueryResult& row);
  // What the boxes and lists show now is untyped: the document is new,
  // opened or saved.
  void noteNothingTyped() { untyped_ = shownFields(); }
  bool somethingTyped() const { return shownFields() != untyped_; }
  // Whether the row `id` of `table` holds what the save wrote there
  // (`written`, read inside its transaction) in every column it writes.
  StoredCheck storedAsWritten(const std::string& table, long long id, const QueryResult& written);

  BusinessWindowDescriptor d_;
  std::unique_ptr<QDialog> window_;
  DatabaseRef db_;
  int amountDecimals_ = 0;
  std::string lookedUpPatient_;
  // Whether the patient taken last is the one whose data the window showed.
  bool showsSamePatient_ = true;
  bool partlyRead_ = false;
  // The button of the press being handled ("" outside one).
  std::string pressing_;
  // What the window's boxes and lists show, by name.
  std::vector<std::pair<std::string, std::string>> shownFields() const;
  std::vector<std::pair<std::string, std::string>> untyped_;
  struct UnsettledSave {
    StoredCheck stored;
    std::function<void()> showStored;
    std::function<void()> followUp;
    std::string button;  // the press that saved
    bool keepsDocument = false;
    // The window as the save wrote it, and the number shown before it.
    std::vector<std::pair<std::string, std::string>> shown;
    std::string numberBefore;
  };
  std::optional<UnsettledSave> unsettled_;
  // The row ID of the stored document in the window (0: not known), and the
  // values its row held for each column the window writes, as the window
  // loaded or wrote them (nullopt: NULL).
  long long documentId_ = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> storedRow_;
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
