#pragma once
// What a read of one value gave: the value, or no answer at all because the
// database could not be reached (QueryResult::unreachable). The two never
// merge: the value is had only by saying what an unreachable database means
// at that place. value() is for a caller that asked unreachable() first
// (taking it unasked ends the program, as a broken rule, whether or not the
// database was reached, so that every test that runs such a read finds it);
// valueOr() names the stand-in for a caller to which an outage means the
// same as the value given.
#include <type_traits>
#include <utility>

#include "platform/odbc/odbc_result.h"

namespace vx {

template <class T>
class Answer {
 public:
  // A reached answer.
  Answer(T value) : value_(std::move(value)) {}  // NOLINT: a value is an answer
  static Answer Unreachable() {
    Answer a{T{}};
    a.unreachable_ = true;
    return a;
  }

  bool unreachable() const {
    asked_ = true;
    return unreachable_;
  }
  // The value; only after unreachable() said false.
  const T& value() const {
    if (!asked_ || unreachable_) ReadOfUnreachableDatabase();
    return value_;
  }
  // The value, or `standIn` when the database could not be reached.
  T valueOr(T standIn) const {
    asked_ = true;
    return unreachable_ ? std::move(standIn) : value_;
  }
  // The answer `f` makes of the value; unreachable stays unreachable.
  template <class F>
  auto map(F&& f) const -> Answer<std::decay_t<decltype(f(std::declval<const T&>()))>> {
    using U = std::decay_t<decltype(f(std::declval<const T&>()))>;
    asked_ = true;
    if (unreachable_) return Answer<U>::Unreachable();
    return Answer<U>(f(value_));
  }

 private:
  T value_;
  bool unreachable_ = false;
  mutable bool asked_ = false;
};

// The reads of one step that stands in for what it could not read and says
// so once at its end: each answer gives its value, or the stand-in named
// (typically what the window shows already) while the step notes that the
// database could not be reached.
class StepReads {
 public:
  template <class T, class U>
  T take(const Answer<T>& answer, U&& standIn) {
    if (answer.unreachable()) {
      unreachable_ = true;
      return T(std::forward<U>(standIn));
    }
    return answer.value();
  }
  // Notes a read that reports whether it reached the database; returns
  // `reached`.
  bool note(bool reached) {
    unreachable_ = unreachable_ || !reached;
    return reached;
  }
  // Notes a read whose answer is not needed here; returns whether it
  // reached the database.
  template <class T>
  bool note(const Answer<T>& answer) {
    return note(!answer.unreachable());
  }
  bool unreachable() const { return unreachable_; }

 private:
  bool unreachable_ = false;
};

}  // namespace vx
