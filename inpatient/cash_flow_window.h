#pragma once
// 现金流量表: two statement pages (deposit income, inpatient income) as two
// lists on a tab control. Of the business window it has only the own
// connection and the frame: no document, no buttons, and nothing fills its
// lists, so it opens with both pages empty and closes with the frame's close
// button.
#include "inpatient/business_window.h"

namespace vx {

BusinessWindowDescriptor CashFlowWindowDescriptor();

// Creates the window and shows it modally (the registry's runner).
void RunCashFlowWindow();

}  // namespace vx
