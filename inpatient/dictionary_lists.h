#pragma once
// The choice lists of the business windows, filled from the dictionary table
// setup_sz (类型 the list kind, 项目 the item, ID its key), and the "+"
// buttons that let an administrator edit a list through the suite's
// dictionary editor.
#include <cstdint>
#include <string>

#include "platform/odbc/database_ref.h"

class QComboBox;

namespace vx {

// Replaces the items of `combo` by the items of `kind`, in the order they
// were stored, each with its ID as the item's data. A kind without rows (or
// a failed query) leaves the list empty; a query that could not reach the
// database leaves it as it was (false).
bool FillDictionaryList(DatabaseRef& db, QComboBox& combo, const std::string& kind);

// Only an administrator may edit a list ("只有管理员角色才能设置此项目！"
// otherwise). The editor 调用设置 of callset runs on `db`; then the list is
// filled again and shows the item at the position that was selected, or an
// empty text when that position no longer exists (an outage is told).
void EditDictionaryList(intptr_t window, DatabaseRef& db, QComboBox& combo,
                        const std::string& kind);

inline constexpr const char* kDictionaryAdminOnlyText = "只有管理员角色才能设置此项目！";

}  // namespace vx
