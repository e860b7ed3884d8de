/*
 * Flushes all stdio and iostream buffers, then leaves through _exit.
 */
#include "platform/os/end_program.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace vx {

void EndProgram(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace vx
