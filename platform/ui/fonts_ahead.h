#pragma once

#include <QString>
#include <thread>

namespace vx {

// Finds and opens the application's font, and the fonts that stand in for
// it where it has no Chinese characters, on a thread of its own while the
// start-up goes on (the login's password check takes long), so that the
// first window that measures or draws text does not wait for them. Make it
// once the application object exists; it waits for the thread when it ends.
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
