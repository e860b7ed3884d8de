#pragma once
// A read that could not reach the database (its connection was lost and
// could not be opened again) is no answer. A step of the user that reads (a
// lookup, the checks before a save, a click that opens what a table names)
// watches for such reads: when one happened the step tells the user that
// the database cannot be reached, once however many reads failed, and does
// not go on as if the rows it looked for were not there.
#include <string>

namespace vx {

inline constexpr const char* kDatabaseUnreachableText =
    "您好，数据库暂时无法连接，请稍后再试！谢谢！";

class OutageWatch {
 public:
  OutageWatch();
  ~OutageWatch();
  OutageWatch(const OutageWatch&) = delete;
  OutageWatch& operator=(const OutageWatch&) = delete;

  // True when a read since this watch began could not reach the database.
  bool met() const;
  // met(); the first time it is true in the outermost step being watched
  // (the outermost watch alive and those inside it), the user is told.
  bool told();

 private:
  unsigned long long start_;
  bool outermost_;
};

// Tells the user that the database cannot be reached, once in the step that
// is being watched (always when none is).
void TellDatabaseUnreachable();

}  // namespace vx
