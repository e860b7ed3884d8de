#include "inpatient/write_step.h"

namespace vx {

WriteActionResult RunWriteSteps(DatabaseRef& db, const std::function<WriteStep()>& writes) {
  return RunWriteAction(db, [&] {
    const WriteStep step = writes();
    // The action names the refusal once it has rolled back.
    if (step.refused()) RefuseWriteAction(step.refusal());
    return step.kept();
  });
}

}  // namespace vx
