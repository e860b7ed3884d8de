#pragma once

#include <QString>
#include <thread>

namespace vx {

// Finds and opens the application's font, and the fonts that stand in for
// it where it has no Chinese characters, on a thread of its own while the
// start-up goes on (the login's password check takes long), so that the
// first window that measures or draws text does not wait for them. The
// thread is handed a copy of the application font and the sample, and
// touches nothing but Qt's font database, which Qt keeps for use from any
// thread. Make it once the application object exists, on the main thread;
// the object owns the thread and joins it when it ends (never detached).
class FontsAhead {
 public:
  explicit FontsAhead(QString sample);
  ~FontsAhead();
  FontsAhead(const FontsAhead&) = delete;
  FontsAhead& operator=(const FontsAhead&) = delete;

 private:
  std::thread thread_;
};

}  // namespace vx
