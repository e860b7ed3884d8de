#include "inpatient/bed_transfer_window.h"

#include <QDialog>

#include "inpatient/patient_lookup.h"
#include "inpatient/record_access.h"
#include "platform/ui/form_loader.h"
#include "shared/messages.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

constexpr const char* kBedUnavailable = "您好，病床不可用，请重新核对！谢谢！";
constexpr const char* kOldBedNotRegistered =
    "您好，原病床不是此住院登记的病床，请重新核对！谢谢！";
constexpr const char* kPatientMovedMeanwhile =
    "您好，此病人的病床已在其他工作站调整，请重新查找病人！谢谢！";
constexpr const char* kBedTakenMeanwhile =
    "您好，现病床已在其他工作站占用，请重新选择病床！谢谢！";

}  // namespace

BusinessWindowDescriptor BedTransferWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kBedTransferForm;
  d.formFile = "BedTransferWindow";
  d.windowClass = "BedTransferWindow";
  d.numberField = "床位调整业务号";
  d.numberColumn = "床位调整号";
  d.statusField = "状态框";
  d.operatorField = "操作人";
  d.patientField = "住院号";
  d.registrationGate = true;
  d.editRange = {401002, 401010};
  d.comboRange = {501001, 501001};
  d.dateRange = {601001, 601001};
  // The required fields are tested inside the save, after the busy window.
  d.refusalBefore = "您好，此床位调整业务";
  d.refusalAfter = "不能重复处理！谢谢！";
  using S = ColumnSource;
  d.columns = {{"床位调整号", S::Number, ""},
               {"状态", S::Status, ""},
               {"调整日期", S::Field, "调整日期"},
               {"住院号", S::Field, "住院号"},
               {"操作人", S::Field, "操作人"},
               {"病人姓名", S::Field, "病人姓名"},
               {"原病床编号", S::Field, "原病床编号"},
               {"原病床名称", S::Field, "原病床名称"},
               {"现病床编号", S::Field, "现病床编号"},
               {"现病床名称", S::Field, "现病床名称"},
               {"医生", S::Field, "医生"},
               {"备注", S::Field, "备注"}};
  d.processedMessage = "您好，床位调整处理完毕！谢谢！";
  d.heldMessage = "您好，床位调整处理完毕！谢谢！";
  d.printRefusal = "您好，此床位调整业务未保存或未处理，不能打印！谢谢！";
  return d;
}

BedTransferWindow::BedTransferWindow() : BusinessWindow(BedTransferWindowDescriptor()) {}

void BedTransferWindow::bindHandlers() {
  bindButton("按钮7", [this] { pickRegisteredPatient(); }, Press::Lookup);
}

bool BedTransferWindow::patientFound(const std::string& patientNumber) {
  return ShowRegistrationFields(*this, patientNumber,
                                {{"医生", "医生"},
                                 {"病人姓名", "病人姓名"},
                                 {"原病床编号", "病床编号"},
                                 {"原病床名称", "病床名称"}});
}

BusinessWindow::SaveCheck BedTransferWindow::checkSave(int processing) {
  if (!requiredFieldsPresent({{"床位调整业务号", "您好，床位调整号不能为空，请核对！谢谢！"},
                              {"住院号", "您好，住院号不能为空，请核对！谢谢！"},
                              {"原病床编号", "您好，原病床编号不能为空，请核对！谢谢！"},
                              {"现病床编号", "您好，现病床编号不能为空，请核对！谢谢！"}}))
    return SaveCheck::Refused;
  const std::string patient = fieldText("住院号");
  const std::string oldBed = fieldText("原病床编号");
  const std::string newBed = fieldText("现病床编号");
  DatabaseRef& db = database();
  // What could not be read refuses nothing of its own.
  StepReads reads;
  // The new bed must be vacant under the number and name shown. Staying in
  // the same bed is no transfer, also when that bed is (wrongly) vacant.
  const std::string beds = reads.take(ObjectDataTable(db, "病床"), "");
  const std::string state = reads.take(
      SelectField(db, beds, "状态", "[病床编号]=" + Quote(newBed) + " and [病床名称]=" + Quote(fieldText("现病床名称"))),
      "");
  if (reads.unreachable()) return SaveCheck::Unreachable;
  if (state != kBedVacant || newBed == oldBed) {
    ShowMessage(kBedUnavailable);
    return SaveCheck::Refused;
  }
  if (!processing) return SaveCheck::Pass;
  // Beds move only for the patient whose registration filled the window,
  // while that registration is processed and still names the old bed.
  if (!lookedUpPatientStillShown()) return SaveCheck::Refused;
  const std::string table = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  const std::string registered = reads.take(SelectFieldByKey(db, table, "状态", "住院号", patient), "");
  const std::string registeredBed = reads.take(SelectFieldByKey(db, table, "病床编号", "住院号", patient), "");
  if (reads.unreachable()) return SaveCheck::Unreachable;
  if (registered != kStatusProcessed) {
    ShowMessage(kRegistrationNotAdmittedText);
    return SaveCheck::Refused;
  }
  if (registeredBed != oldBed) {
    ShowMessage(kOldBedNotRegistered);
    return SaveCheck::Refused;
  }
  return SaveCheck::Pass;
}

WriteStep BedTransferWindow::applySideEffects() {
  DatabaseRef& db = database();
  const std::string patient = fieldText("住院号");
  const std::string oldBed = fieldText("原病床编号");
  const std::string newBed = fieldText("现病床编号");
  // Inside the save's transaction: a read that fails fails it.
  const std::string beds = ObjectDataTable(db, "病床").valueOr("");
  // The registration moves only while it still holds the old bed, and the
  // new bed is taken only while it is still vacant: another workstation may
  // have moved the patient, or filled the bed, since the checks.
  const int moved = UpdateOneRecord(
      db, FormTable(db, kAdmissionRegistrationForm).valueOr(""),
      "[病床编号]=" + Quote(newBed) + ",[病床名称]=" + Quote(fieldText("现病床名称")),
      "[住院号]=" + Quote(patient) + " and [病床编号]=" + Quote(oldBed) + " and [状态]=" +
          Quote(kStatusProcessed));
  if (moved == 0) return WriteStep::Refuse(kPatientMovedMeanwhile);
  if (moved != 1) return WriteStep::Fail();
  const int taken =
      UpdateOneRecord(db, beds, std::string("[状态]=") + Quote(kBedOccupied),
                      "[病床编号]=" + Quote(newBed) + " and [状态]=" + Quote(kBedVacant));
  if (taken == 0) return WriteStep::Refuse(kBedTakenMeanwhile);
  if (taken != 1) return WriteStep::Fail();
  return WriteStep::Written(UpdateRecords(db, beds, std::string("[状态]=") + Quote(kBedVacant),
                                          "[病床编号]=" + Quote(oldBed)) == 1);
}

void RunBedTransferWindow() {
  BedTransferWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
