// Every business window's boxes keep to the columns the schema makes them
// for: a box bound to a long text (memo) takes any length, one bound to an
// amount column (money) is an amount box, and no other box bound to a column
// is taken for a long text. The windows know this from their descriptors
// (the library does not read the schema description); this test holds the
// two together, for the columns the save writes and every box tagged with a
// column in the stored window.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>

#include "db/schema.h"
#include "inpatient/admission_notice_window.h"
#include "inpatient/admission_registration_window.h"
#include "inpatient/bed_transfer_window.h"
#include "inpatient/charge_audit_window.h"
#include "inpatient/deposit_collection_window.h"
#include "inpatient/deposit_refund_window.h"
#include "inpatient/deposit_reminder_window.h"
#include "inpatient/discharge_notice_window.h"
#include "inpatient/discharge_registration_window.h"
#include "inpatient/inpatient_lock_window.h"
#include "inpatient/inpatient_unlock_window.h"
#include "inpatient/settlement_window.h"
#include "platform/ui/form_loader.h"
#include "tests/support/gui_test_app.h"

namespace {

struct WindowTable {
  vx::BusinessWindowDescriptor (*descriptor)();
  const char* table;  // the table its form is stored in
};

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(WindowColumns, EveryBoxKeepsToTheColumnItIsBoundTo) {
  const WindowTable windows[] = {
      {vx::AdmissionNoticeWindowDescriptor, "list_zytz"},
      {vx::AdmissionRegistrationWindowDescriptor, "list_zydj"},
      {vx::BedTransferWindowDescriptor, "list_cwtz"},
      {vx::ChargeAuditWindowDescriptor, "list_sf_zy_hs"},
      {vx::DepositCollectionWindowDescriptor, "list_yjsq"},
      {vx::DepositRefundWindowDescriptor, "list_yjtf"},
      {vx::DepositReminderWindowDescriptor, "list_yjcf"},
      {vx::DischargeNoticeWindowDescriptor, "list_cytz"},
      {vx::DischargeRegistrationWindowDescriptor, "list_cydj"},
      {vx::InpatientLockWindowDescriptor, "list_zysd"},
      {vx::InpatientUnlockWindowDescriptor, "list_zyjs"},
      {vx::SettlementWindowDescriptor, "list_sf_zy_jz"},
  };
  for (const WindowTable& w : windows) {
    const vx::BusinessWindowDescriptor d = w.descriptor();
    SCOPED_TRACE(d.formName);
    const auto table = std::find_if(vx::Schema().begin(), vx::Schema().end(),
                                    [&](const vx::SchemaTable& t) { return t.name == w.table; });
    ASSERT_NE(table, vx::Schema().end());
    // Each box and the column it is bound to.
    std::map<std::string, std::string> bound;
    for (const vx::DocumentColumn& c : d.columns)
      if (c.source == vx::ColumnSource::Field) bound[c.field] = c.column;
    std::unique_ptr<QWidget> form(vx::LoadForm(d.formFile));
    ASSERT_NE(form, nullptr);
    for (const char* kind : {"401", "501"})
      for (QWidget* box : vx::FindComponentsByTagPrefix(form.get(), kind))
        bound.emplace(box->objectName().toStdString(), vx::ComponentTagText(box).substr(6));

    for (const auto& [field, column] : bound) {
      const auto c = std::find_if(table->columns.begin(), table->columns.end(),
                                  [&](const vx::SchemaColumn& s) { return s.name == column; });
      if (c == table->columns.end()) continue;  // shown only, stored nowhere
      SCOPED_TRACE(field + " -> " + column);
      EXPECT_EQ(Listed(d.longTextFields, field), c->type == vx::ColumnType::Memo);
      if (c->type == vx::ColumnType::Money) {
        EXPECT_TRUE(Listed(d.amountFields, field));
      }
    }
    for (const std::string& field : d.longTextFields) EXPECT_TRUE(bound.count(field)) << field;
  }
}

}  // namespace
