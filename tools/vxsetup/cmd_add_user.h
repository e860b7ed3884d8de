#pragma once
#include "tools/vxsetup/command_args.h"

namespace vx::setup {

// add-user DIR LOGIN ROLE: adds an active account to DIR's database; the
// password is read from standard input (without echo on a terminal) and only
// its hash is stored.
int RunAddUser(const CommandArgs& args);

}  // namespace vx::setup
