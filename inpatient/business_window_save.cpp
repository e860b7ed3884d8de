// The save path of the business windows: the handler's checks, the write of
// a new document under a claimed number or of the stored one in the window,
// the side effects, and what the window remembers of the row it wrote.
#include <QWidget>

#include "inpatient/business_window.h"
#include "inpatient/document_numbering.h"
#include "inpatient/field_binding.h"
#include "inpatient/module_globals.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/record_access.h"
#include "platform/odbc/column_sizes.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/date_box.h"
#include "shared/busy_window.h"
#include "shared/date_text.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

constexpr const char* kDocumentGone = "您好，此单据在数据库中已不存在，不能保存！谢谢！";
constexpr const char* kDocumentAmbiguous =
    "您好，此单据号有多张单据，请打开要保存的单据后再保存！谢谢！";

}  // namespace

bool BusinessWindow::roundAmounts() {
  std::vector<std::string> rounded;
  for (const std::string& field : d_.amountFields) {
    const std::string typed = fieldText(field);
    // An emptied box is no amount yet: it counts as 0.
    if (typed.find_first_not_of(" \t") == std::string::npos) {
      rounded.push_back(FormatCents(0));
      continue;
    }
    const std::optional<long long> cents = ParseCents(typed, kAmountDigits);
    if (!cents) {
      ShowMessage(ParseNumberText(typed) ? AmountTooLargeText(field) : NotAnAmountText(field));
      if (QWidget* box = component(field)) box->setFocus();
      return false;
    }
    rounded.push_back(FormatCents(*cents));
  }
  for (std::size_t i = 0; i < rounded.size(); ++i) setFieldText(d_.amountFields[i], rounded[i]);
  return true;
}

std::string BusinessWindow::refusal(const std::string& status) const {
  return d_.refusalBefore + status + d_.refusalAfter;
}

SaveOutcome BusinessWindow::saveHandler(int processing) {
  if (!window_) return SaveOutcome::Refused;
  const std::string pressed = pressing_.empty() ? (processing ? d_.processButton : d_.holdButton) : pressing_;
  if (!settled(Press::Save, pressed)) return SaveOutcome::Refused;
  const std::string outer = std::exchange(pressing_, pressed);
  const SaveOutcome outcome = checkedSave(processing);
  pressing_ = outer;
  return outcome;
}

SaveOutcome BusinessWindow::checkedSave(int processing) {
  if (!shownDataComplete()) return SaveOutcome::Refused;
  if (d_.statusCheckBeforeBusy && !d_.statusField.empty()) {
    const std::string shown = fieldText(d_.statusField);
    if (shown == d_.blockingStatus) {
      ShowMessage(refusal(shown));
      return SaveOutcome::Refused;
    }
  }
  if (!requiredFieldsPresent(d_.required)) return SaveOutcome::Refused;
  // A stored document belongs to the patient it was stored or opened for: a
  // patient typed over it without a new lookup would rewrite it with another
  // patient's number.
  if (Globals().documentStored == 1 && !lookedUpPatient_.empty() && !lookedUpPatientStillShown())
    return SaveOutcome::Refused;
  if (!roundAmounts()) return SaveOutcome::Refused;
  ShowBusyWindow(component(pressing_));
  const SaveOutcome outcome = save(processing);
  // Every message closes the busy window; a failed write may have shown
  // only the error dialog, so it is closed here in any case.
  CloseBusyWindow();
  // Processing starts a new document, also after a refusal; a failed write
  // keeps the document in the window so that nothing typed is lost. After a
  // stored document the next starts from the first field; a refusal leaves
  // the keyboard on the field it named. A processing whose result is not
  // known yet starts the new document once it is found stored.
  if (processing && outcome == SaveOutcome::Saved) startNewDocument();
  if (processing && outcome == SaveOutcome::Refused) reset();
  if (processing) whenStoredThen([this] { startNewDocument(); });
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
  // A check that could not read refuses nothing: the save failed, and the
  // document stays in the window as typed.
  switch (checkSave(processing)) {
    case SaveCheck::Pass: break;
    case SaveCheck::Refused: return SaveOutcome::Refused;
    case SaveCheck::Unreachable:
      TellDatabaseUnreachable();
      return SaveOutcome::Failed;
  }

  std::string status = processing ? kStatusProcessed : kStatusHeld;
  if (!processing && d_.holdKeepsShownStatus && hasStatus) status = shown;

  const Answer<std::string> table = FormTable(db_, d_.formName);
  if (table.unreachable()) {
    TellDatabaseUnreachable();
    return SaveOutcome::Failed;
  }
  return Globals().documentStored == 0 ? storeNewDocument(table.value(), status, processing)
                                       : updateStoredDocument(table.value(), status, processing);
}

// A new document: the row, the side effects and the serial's advance are one
// transaction under a newly claimed number.
SaveOutcome BusinessWindow::storeNewDocument(const std::string& table, const std::string& status,
                                             int processing) {
  const std::string previewed = fieldText(d_.numberField);
  long long id = 0;
  QueryResult written;
  StoredCheck unsettled;
  const std::optional<std::string> number = SaveWithClaimedNumber(
      db_, d_.formName, d_.numberColumn,
      [&](const ClaimedNumber& claim, long long& documentId) {
        std::string columns, values;
        for (const auto& [column, value] : documentValues(claim.number, status)) {
          if (!columns.empty()) columns += ",";
          columns += "[" + column + "]";
          if (!values.empty()) values += ",";
          values += Quote(value);
        }
        // The side effects name the document by the number shown.
        setFieldText(d_.numberField, claim.number);
        if (WriteStep row = InsertDocumentRow(db_, table, "(" + columns + ") values (" + values + ")", documentId);
            !row.kept())
          return row;
        id = documentId;
        if (processing)
          if (WriteStep effects = applySideEffects(); !effects.kept()) return effects;
        // The row as the engine keeps it is what the next save compares with
        // (read inside the transaction: a failed read fails it).
        written = ReadRecord(db_, table, id);
        return WriteStep::Written(!written.unreachable() && written.ok());
      },
      &unsettled);
  if (!number) {
    claimNotStored(unsettled, d_.numberField, previewed,
                   [this, processing, id, written] { saved(processing, id, written); }, !processing);
    return SaveOutcome::Failed;
  }
  return saved(processing, id, written);
}

StoredCheck BusinessWindow::storedAsWritten(const std::string& table, long long id,
                                            const QueryResult& written) {
  return [this, table, id, written] {
    const QueryResult now = ReadRecord(db_, table, id);
    if (const std::optional<StoredLook> notRead = LookNotRead(now)) return *notRead;
    if (now.atEnd()) return StoredLook::NotStored;
    for (const DocumentColumn& c : d_.columns)
      if (now.field(c.column) != written.field(c.column)) return StoredLook::NotStored;
    return StoredLook::Stored;
  };
}

// A stored document is rewritten through its row ID, never through its
// number alone (numbers of a group without its serial row repeat), and only
// while its row still holds what the window loaded: a document another
// workstation saved or processed (or blocked) meanwhile is not written
// over, so nothing it wrote is lost and side effects apply at most once.
SaveOutcome BusinessWindow::updateStoredDocument(const std::string& table,
                                                 const std::string& status, int processing) {
  const std::string number = fieldText(d_.numberField);
  std::string assignments;
  for (const auto& [column, value] : documentValues(number, status)) {
    if (column == d_.numberColumn) continue;
    if (!assignments.empty()) assignments += ",";
    assignments += "[" + column + "]=" + Quote(value);
  }
  long long id = documentId_;
  QueryResult written;
  const WriteActionResult result = RunWriteAction(db_, [&] {
    if (id <= 0) {
      QueryResult rows = RunQuery(db_, "select [ID] from " + table + " where [" +
                                           d_.numberColumn + "]=" + Quote(number) + ";");
      if (rows.unreachable() || !rows.ok()) return WriteStep::Fail();
      if (rows.rowCount() != 1)
        return WriteStep::Refuse(rows.rowCount() == 0 ? kDocumentGone : kDocumentAmbiguous);
      id = ParseCount(rows.text(size_t{0}));
    }
    if (WriteStep before = readStoredDocument(id); !before.kept()) return before;
    if (WriteStep row = rewriteStoredRow(table, id, assignments, processing); !row.kept())
      return row;
    if (processing)
      if (WriteStep effects = applySideEffects(); !effects.kept()) return effects;
    written = ReadRecord(db_, table, id);
    return WriteStep::Written(!written.unreachable() && written.ok());
  }, [&] { return storedAsWritten(table, id, written)(); });
  if (result == WriteActionResult::Unsettled)
    leaveUnsettled(storedAsWritten(table, id, written),
                   [this, processing, id, written] { saved(processing, id, written); }, !processing);
  if (result != WriteActionResult::Committed) return SaveOutcome::Failed;
  return saved(processing, id, written);
}

WriteStep BusinessWindow::rewriteStoredRow(const std::string& table, long long id,
                                           const std::string& assignments, int processing) {
  // A document whose row was never read is never written blindly.
  if (storedRow_.empty()) return WriteStep::Refuse(kDocumentUnreadText);
  const bool hasStatus = !d_.statusField.empty();
  const std::string row = "[ID]=" + std::to_string(id);
  std::string condition = row;
  if (hasStatus) {
    condition += " and [状态]<>" + Quote(d_.blockingStatus);
    if (processing && d_.blockingStatus != kStatusProcessed)
      condition += std::string(" and [状态]<>") + Quote(kStatusProcessed);
  }
  // Each column as the window loaded (or last wrote) it, compared in the
  // update itself: another workstation's save in between makes it change
  // nothing.
  for (const auto& [column, value] : storedRow_) {
    condition += " and [" + column + "]";
    condition += value ? std::string("=").append(Quote(*value)) : std::string(" is null");
  }
  const int changed = UpdateOneRecord(db_, table, assignments, condition);
  if (changed < 0) return WriteStep::Fail();
  if (changed == 1) return WriteStep::Keep();
  // Nothing changed: the row is gone, blocked or changed since it was
  // loaded, or (some engines count only rows whose values changed) it was
  // saved with the very values it had, which processing never is: it
  // always changes the status.
  const QueryResult now = ReadRecord(db_, table, id);
  if (now.unreachable() || !now.ok()) return WriteStep::Fail();
  if (now.atEnd()) return WriteStep::Refuse(kDocumentGone);
  const std::string storedStatus = now.text("状态");
  if (hasStatus && (storedStatus == d_.blockingStatus ||
                    (processing && storedStatus == kStatusProcessed)))
    return WriteStep::Refuse(refusal(storedStatus));
  for (const auto& [column, value] : storedRow_)
    if (now.field(column) != value) return WriteStep::Refuse(kDocumentChangedElsewhereText);
  return WriteStep::Keep();
}

SaveOutcome BusinessWindow::saved(int processing, long long id, const QueryResult& row) {
  ShowMessage(processing ? d_.processedMessage : d_.heldMessage);
  markDocumentStored(id, row);
  // Also when a press found the save stored that an earlier press left
  // unsettled: what the window shows is the document as stored.
  noteNothingTyped();
  return SaveOutcome::Saved;
}

}  // namespace vx
