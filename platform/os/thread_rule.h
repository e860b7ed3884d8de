#pragma once
// The thread rule of the program (see platform/README.md): program state —
// the caches of the platform code, connections, settings read, windows —
// belongs to the process's main thread, the one that runs the GUI. Work done
// on another thread is started, owned and joined by one object and touches
// none of that state. Caches check the rule instead of taking locks.
namespace vx {

// True on the process's main thread (also in a child made by fork(): the
// thread that forked is the child's main thread).
bool OnMainThread();

// Ends the process with a message naming `what` when called on another
// thread: a broken rule is a fault of the caller, never a race left to luck.
void RequireMainThread(const char* what);

}  // namespace vx
