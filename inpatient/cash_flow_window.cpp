/*
 * Describes the cash-flow window as a frame-only business window under its form name, and runs a
 * window built from that descriptor.
 */
#include "inpatient/cash_flow_window.h"

namespace vx {

BusinessWindowDescriptor CashFlowWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kCashFlowForm;
  d.formFile = "CashFlowWindow";
  d.frameOnly = true;
  return d;
}

void RunCashFlowWindow() {
  BusinessWindow window(CashFlowWindowDescriptor());
  RunBusinessWindow(window);
}

}  // namespace vx
