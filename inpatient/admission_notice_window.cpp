#include "inpatient/admission_notice_window.h"

#include <QDialog>

#include "inpatient/field_binding.h"
#include "inpatient/pickers.h"
#include "inpatient/record_access.h"
#include "platform/ui/form_loader.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

BusinessWindowDescriptor AdmissionNoticeWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kAdmissionNoticeForm;
  d.formFile = "AdmissionNoticeWindow";
  d.windowClass = "AdmissionNoticeWindow";
  d.numberField = "住院通知号";
  d.numberColumn = "住院通知号";
  d.statusField = "状态";
  d.usesAmounts = true;
  d.amountFields = {"最低押金", "最低住院押金", "押金警戒金额", "预计住院费用"};
  d.longTextFields = {"通知说明"};
  d.dictionaries = {{"科室", "科室"}};
  // A notice is made before the patient has a 住院号: its outpatient
  // registration names the patient.
  d.patientField = "门诊号";
  d.editRange = {401002, 401009};
  d.comboRange = {501001, 501002};
  d.dateRange = {601001, 601001};
  // 科室 carries "*" on its label but is not required.
  d.required = {{"住院通知号", "您好，住院通知号不能为空，请重新核对！谢谢！"},
                {"门诊号", "您好，门诊号不能为空，请重新核对！谢谢！"}};
  d.refusalBefore = "您好，此住院通知";
  d.refusalAfter = "不能重复处理！谢谢！";
  d.statusCheckBeforeBusy = true;
  using S = ColumnSource;
  d.columns = {{"住院通知号", S::Number, ""},         {"状态", S::Status, ""},
               {"通知日期", S::Field, "通知日期"},     {"门诊号", S::Field, "门诊号"},
               {"科室", S::Field, "科室"},             {"操作人", S::LoginName, ""},
               {"病人姓名", S::Field, "病人姓名"},     {"医生", S::Field, "医生"},
               {"通知说明", S::Field, "通知说明"},     {"预计住院费用", S::Field, "预计住院费用"},
               {"最低住院押金", S::Field, "最低住院押金"}, {"最低押金", S::Field, "最低押金"},
               {"押金警戒金额", S::Field, "押金警戒金额"}};
  d.heldMessage = "您好，数据保存完毕！谢谢！";
  d.printRefusal = "您好，此住院通知业务未保存或未处理！不能打印，谢谢！";
  return d;
}

AdmissionNoticeWindow::AdmissionNoticeWindow()
    : BusinessWindow(AdmissionNoticeWindowDescriptor()) {}

void AdmissionNoticeWindow::bindHandlers() {
  bindButton("按钮7", [this] { lookUpOutpatient(); }, Press::Lookup);
}

void AdmissionNoticeWindow::lookUpOutpatient() {
  const long long picked =
      SplitPickResult(pickStoredDocument(kOutpatientForm), component("门诊号"));
  const std::string outpatient = fieldText("门诊号");
  if (picked <= 0 || outpatient.empty()) return;

  DatabaseRef& db = database();
  StepReads reads;
  const std::string outpatientTable = reads.take(FormTable(db, kOutpatientForm), "");
  setFieldText("科室", reads.take(SelectFieldByKey(db, outpatientTable, "科室", "门诊号", outpatient),
                                  fieldText("科室")));
  setFieldText("病人姓名", reads.take(SelectFieldByKey(db, outpatientTable, "病人姓名", "门诊号", outpatient),
                                      fieldText("病人姓名")));

  const std::string noticeTable = reads.take(FormTable(db, kAdmissionNoticeForm), "");
  const std::string number =
      reads.take(SelectFieldByKey(db, noticeTable, "住院通知号", "门诊号", outpatient), "");
  // An outpatient whose notice could not be read may have one: nothing new
  // is started over it.
  if (tellOutage(reads.unreachable())) return;
  if (number.empty()) {
    // A new notice is filled in, never the one of another outpatient shown
    // before.
    startNewDocumentKeeping({"门诊号", "科室", "病人姓名"});
    setPartlyRead(false);
    return;
  }

  ShowMessage(kNoticeExistsText);
  setFieldText("住院通知号", number);
  const Answer<std::string> id = SelectField(
      db, noticeTable, "ID", "[住院通知号]=" + Quote(number) + " and [门诊号]=" + Quote(outpatient));
  if (tellOutage(id.unreachable())) return;
  const long long row = static_cast<long long>(TextToNumber(id.value()));
  if (row <= 0) return;
  // Every field but the number and the 门诊号 the user picked; whatever the
  // notice's status, it is shown, and a later save updates it.
  if (loadStoredDocument(row, {401003, 401009}, {501001, 501002}, {601001, 601001})) setPartlyRead(false);
}

void RunAdmissionNoticeWindow() {
  AdmissionNoticeWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
