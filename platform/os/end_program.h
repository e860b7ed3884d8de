#pragma once
// The one way the program ends itself: flush what is buffered, then leave the
// process at once with the given code (no destructors, no further events).
namespace vx {

[[noreturn]] void EndProgram(int code);

// Exit codes: an error end (a local file that cannot be read, a database that
// cannot be opened, a refused account) is 1; a user's own end is 0.
constexpr int kExitNormal = 0;
constexpr int kExitError = 1;

}  // namespace vx
