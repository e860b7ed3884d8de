#include "inpatient/cash_flow_window.h"

namespace vx {

BusinessWindowDescriptor CashFlowWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kCashFlowFormName;
  d.formFile = "CashFlowWindow";
  d.title = "现金流量表";
  d.frameOnly = true;
  return d;
}

void RunCashFlowWindow() {
  BusinessWindow window(CashFlowWindowDescriptor());
  RunBusinessWindow(window);
}

}  // namespace vx
