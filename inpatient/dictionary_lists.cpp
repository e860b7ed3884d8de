/*
 * Fills a combo box with the items of one dictionary kind, and lets an administrator edit a kind
 * through an external module before the combo is filled again. EditDictionaryList checks the role,
 * calls the editor, then refills through FillDictionaryList and restores the old selected
 * position.
 */
#include "inpatient/dictionary_lists.h"

#include <QComboBox>
#include <cmath>
#include <iostream>

#include "inpatient/pickers.h"
#include "platform/module/module_call.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

bool FillDictionaryList(DatabaseRef& db, QComboBox& combo, const std::string& kind) {
  // Stored order, so that the first item (the default a reset chooses) is the
  // same on every engine.
  QueryResult result =
      RunQuery(db, "select * from setup_sz where [类型]=" + Quote(kind) + " order by [ID]");
  // Returns before clear(), so an outage keeps the old items.
  if (result.unreachable()) return false;
  combo.clear();
  // A result that is not ok ends the loop at once, leaving the list empty.
  for (; result.ok() && !result.atEnd(); result.moveNext()) {
    // The ID is truncated toward zero, so "12.7" is stored as 12.
    const double id = std::trunc(TextToNumber(result.text("ID")));
    combo.addItem(QString::fromStdString(result.text("项目")),
                  QVariant::fromValue(static_cast<qlonglong>(id)));
  }
  return true;
}

void EditDictionaryList(intptr_t window, DatabaseRef& db, QComboBox& combo,
                        const std::string& kind) {
  const Answer<std::string> role = CurrentUserRole(&db);
  if (role.unreachable()) return TellDatabaseUnreachable();
  if (role.value() != kAdministratorRole) {
    ShowMessage(kDictionaryAdminOnlyText);
    return;
  }
  const int called = CallModuleFunction(ProgramFolder(), kDictionaryEditorLibrary,
                                        kDictionaryEditorFunction, window,
                                        ConnectionRefText(db), kind, "");
  // A negative result is only logged; the list is still refilled.
  if (called < 0) std::cerr << "callset: module call failed (" << called << ")" << std::endl;

  // Read before the refill, because clear() resets the current index to -1.
  const int index = combo.currentIndex();
  if (!FillDictionaryList(db, combo, kind)) return TellDatabaseUnreachable();
  // The same position, whatever item stands there now.
  combo.setCurrentIndex(index < combo.count() ? index : -1);
  // For an index of -1 or past the end, itemText gives an empty text.
  if (combo.isEditable()) combo.setEditText(combo.itemText(index));
}

}  // namespace vx
