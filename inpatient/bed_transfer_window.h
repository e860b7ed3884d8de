#pragma once
// 床位调整: moves a registered inpatient from one bed to another. The
// document records the old and the new bed; processing it rewrites the bed of
// the patient's registration, frees the old bed (空置状态) and occupies the
// new one (使用状态). Holding changes no bed.
//
// Beds are moved only for the patient that was looked up and only while his
// registration is processed and still names the old bed, so a transfer never
// frees a bed that another patient occupies.
#include <string>

#include "inpatient/business_window.h"

namespace vx {

BusinessWindowDescriptor BedTransferWindowDescriptor();

class BedTransferWindow : public BusinessWindow {
  Q_OBJECT

 public:
  BedTransferWindow();

 protected:
  void bindHandlers() override;
  bool patientFound(const std::string& patientNumber) override;
  SaveCheck checkSave(int processing) override;
  WriteStep applySideEffects() override;
};

// Creates the window and shows it modally (the registry's runner).
void RunBedTransferWindow();

}  // namespace vx
