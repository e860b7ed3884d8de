/*
 * Shows the fixed message that the database cannot be reached through ShowMessage.
 */
#include "shared/outage.h"

#include "shared/messages.h"

namespace vx {

void TellDatabaseUnreachable() { ShowMessage(kDatabaseUnreachableText, 1); }

}  // namespace vx
