#include "shared/outage.h"

#include "platform/odbc/odbc_connection.h"
#include "shared/messages.h"

namespace vx {
namespace {

int g_watches = 0;
bool g_toldInStep = false;

}  // namespace

OutageWatch::OutageWatch() : start_(UnreachableReadCount()), outermost_(g_watches == 0) {
  ++g_watches;
  if (outermost_) g_toldInStep = false;
}

OutageWatch::~OutageWatch() { --g_watches; }

bool OutageWatch::met() const { return UnreachableReadCount() > start_; }

bool OutageWatch::told() {
  if (!met()) return false;
  TellDatabaseUnreachable();
  return true;
}

void TellDatabaseUnreachable() {
  if (g_watches > 0 && g_toldInStep) return;
  g_toldInStep = g_watches > 0;
  ShowMessage(kDatabaseUnreachableText, 1);
}

}  // namespace vx
