#pragma once
// Answers (platform/odbc/answer.h) in the expectations of tests: an answer
// equals a value when the database was reached and gave that value, and
// prints as its value or as "<unreachable>". Only tests compare answers so;
// the code says what an unreachable database means where it reads.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/odbc/answer.h"

namespace vx {

template <class T, class U>
bool operator==(const Answer<T>& answer, const U& value) {
  return !answer.unreachable() && answer.value() == value;
}

template <class T>
void PrintTo(const Answer<T>& answer, std::ostream* os) {
  if (answer.unreachable())
    *os << "<unreachable>";
  else
    *os << ::testing::PrintToString(answer.value());
}

}  // namespace vx

namespace vx::test {

// The value of an answer a test goes on with; the test fails when the
// database could not be reached.
template <class T>
T Reached(const Answer<T>& answer) {
  EXPECT_FALSE(answer.unreachable()) << "the database could not be reached";
  return answer.valueOr(T{});
}

}  // namespace vx::test
