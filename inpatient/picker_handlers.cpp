/*
 * Binds the shared button and Enter-key handlers of the business windows from one static table.
 * BindPickerHandlers walks the table rows for the given window class and looks up each row's
 * controls by name in the loaded window. It then connects a lambda that calls the staff, bed,
 * dictionary, patient-lookup or bed-number routine. Enter handling goes through EnterKeyFilter, an
 * event filter owned by the edit box it watches. A row whose controls are missing or of the wrong
 * widget type is skipped and not counted.
 */
#include "inpatient/picker_handlers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "inpatient/dictionary_lists.h"
#include "inpatient/object_picker_window.h"
#include "inpatient/pickers.h"
#include "platform/ui/form_loader.h"

namespace vx {
namespace {

// An event filter that runs one action on Return or keypad Enter and swallows that key press;
// every other event goes on to the base filter.
class EnterKeyFilter : public QObject {
 public:
  EnterKeyFilter(QObject* parent, std::function<void()> action)
      : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (action_) action_();
        // Returning true stops the key here, so neither the edit box nor the window's default
        // button sees it, even when action_ is empty.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

using F = PickerFamily;

}  // namespace

// Built once on the first call. A window class can appear in many rows. In PatientEnter and
// BedEnter rows the control is an edit box, and in BedEnter rows field1 is the name field.
const std::vector<PickerHandler>& PickerHandlers() {
  static const std::vector<PickerHandler> handlers = {
      {"AdmissionNoticeWindow", F::Staff, "超级按钮7", "医生", "", ""},
      {"AdmissionRegistrationWindow", F::Staff, "按钮12", "医生", "", ""},
      {"AdmissionRegistrationWindow", F::Staff, "按钮9", "门诊医生", "", ""},
      {"BedTransferWindow", F::Staff, "按钮8", "医生", "", ""},
      {"BedTransferWindow", F::Staff, "按钮11", "操作人", "", ""},
      {"InpatientLockWindow", F::Staff, "按钮7", "操作人", "", ""},
      {"InpatientUnlockWindow", F::Staff, "按钮7", "操作人", "", ""},
      {"DischargeNoticeWindow", F::Staff, "按钮10", "医生", "", ""},
      {"DischargeNoticeWindow", F::Staff, "按钮9", "通知人", "", ""},
      {"DischargeRegistrationWindow", F::Staff, "按钮10", "医生", "", ""},
      {"DepositReminderWindow", F::Bed, "按钮8", "病床编号", "病床名称", ""},
      {"BedTransferWindow", F::Bed, "按钮9", "原病床编号", "原病床名称", ""},
      {"DischargeNoticeWindow", F::Bed, "按钮8", "病床编号", "病床名称", ""},
      {"DischargeRegistrationWindow", F::Bed, "按钮11", "病床编号", "病床名称", ""},
      {"AdmissionRegistrationWindow", F::VacantBed, "按钮10", "病床编号", "病床名称", ""},
      {"BedTransferWindow", F::VacantBed, "按钮10", "现病床编号", "现病床名称", ""},
      {"AdmissionNoticeWindow", F::DictionaryEditor, "按钮8", "科室", "", "科室"},
      {"AdmissionRegistrationWindow", F::DictionaryEditor, "按钮11", "科室", "", "科室"},
      {"DepositCollectionWindow", F::DictionaryEditor, "按钮9", "科室", "", "科室"},
      {"DepositReminderWindow", F::DictionaryEditor, "按钮9", "科室", "", "科室"},
      {"DepositRefundWindow", F::DictionaryEditor, "按钮8", "科室", "", "科室"},
      {"DischargeRegistrationWindow", F::DictionaryEditor, "按钮9", "科室", "", "科室"},
      {"DischargeNoticeWindow", F::DictionaryEditor, "按钮11", "出院类型", "", "出院类型"},
      {"DepositCollectionWindow", F::PatientEnter, "住院号", "", "", ""},
      {"DepositReminderWindow", F::PatientEnter, "住院号", "", "", ""},
      {"DepositRefundWindow", F::PatientEnter, "住院号", "", "", ""},
      {"BedTransferWindow", F::PatientEnter, "住院号", "", "", ""},
      {"InpatientChargeAuditWindow", F::PatientEnter, "住院号", "", "", ""},
      {"InpatientSettlementWindow", F::PatientEnter, "住院号", "", "", ""},
      {"DischargeNoticeWindow", F::PatientEnter, "住院号", "", "", ""},
      {"DischargeRegistrationWindow", F::PatientEnter, "住院号", "", "", ""},
      {"AdmissionRegistrationWindow", F::BedEnter, "病床编号", "病床名称", "", ""},
      {"BedTransferWindow", F::BedEnter, "原病床编号", "原病床名称", "", ""},
      {"BedTransferWindow", F::BedEnter, "现病床编号", "现病床名称", "", ""},
      {"DepositReminderWindow", F::BedEnter, "病床编号", "病床名称", "", ""},
      {"DischargeNoticeWindow", F::BedEnter, "病床编号", "病床名称", "", ""},
      {"DischargeRegistrationWindow", F::BedEnter, "病床编号", "病床名称", "", ""},
  };
  return handlers;
}

void OnEnterKey(QWidget* edit, std::function<void()> action) {
  if (!edit) return;
  // The filter is parented to the edit box, so it is deleted with it. Calling this twice on one
  // box installs two filters: Qt asks the later one first, and because it swallows the key, only
  // its action runs.
  edit->installEventFilter(new EnterKeyFilter(edit, std::move(action)));
}

int BindPickerHandlers(QWidget* window, const std::string& windowClass, DatabaseRef& db,
                       std::function<void(const std::string&)> patientLookup) {
  if (!window) return 0;
  int bound = 0;
  // A pointer to the connection is captured in every lambda, which is why db must outlive the
  // window and all its connections.
  DatabaseRef* database = &db;
  for (const PickerHandler& h : PickerHandlers()) {
    if (windowClass != h.windowClass) continue;
    QWidget* control = FindComponent(window, h.control);
    QWidget* field1 = FindComponent(window, h.field1);
    // field2 is looked up only when the row names one, so rows with "" never search for an empty
    // name.
    QWidget* field2 = *h.field2 ? FindComponent(window, h.field2) : nullptr;
    auto* button = qobject_cast<QAbstractButton*>(control);
    switch (h.family) {
      case F::Staff:
        if (!button || !field1) continue;
        QObject::connect(button, &QAbstractButton::clicked, field1,
                         [database, field1] { PickStaffInto(*database, field1); });
        break;
      case F::Bed:
      case F::VacantBed: {
        if (!button || !field1 || !field2) continue;
        const bool vacant = h.family == F::VacantBed;
        QObject::connect(button, &QAbstractButton::clicked, field1,
                         [database, field1, field2, vacant] {
                           PickBedInto(*database, field1, field2, vacant);
                         });
        break;
      }
      case F::DictionaryEditor: {
        auto* combo = qobject_cast<QComboBox*>(field1);
        if (!button || !combo) continue;
        const std::string kind = h.kind;
        // The window pointer is captured, so its platform handle is taken at click time rather
        // than at binding time.
        QObject::connect(button, &QAbstractButton::clicked, combo, [window, database, combo, kind] {
          EditDictionaryList(WindowHandleOf(window), *database, *combo, kind);
        });
        break;
      }
      case F::PatientEnter: {
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (!edit || !patientLookup) continue;
        // The text is read when Enter is pressed, so an empty 住院号 is passed to the lookup as "".
        OnEnterKey(edit, [edit, patientLookup] { patientLookup(edit->text().toStdString()); });
        break;
      }
      case F::BedEnter: {
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (!edit || !field1) continue;
        OnEnterKey(edit, [edit, field1] { EnterBedNumber(edit, field1); });
        break;
      }
    }
    // Reached only by rows whose controls were all found; each continue above skips both the
    // binding and the count.
    ++bound;
  }
  return bound;
}

}  // namespace vx
