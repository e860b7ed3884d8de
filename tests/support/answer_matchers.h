#pragma once
// Answers (platform/odbc/answer.h) in the expectations of tests: an answer
// equals a value when the database was reached and gave that value, and
// prints as its value or as "<unreachable>". Only tests compare answers so;
// the code says what an unreachable database means where it reads. A test
// reads what it goes on with (an answer or a query's result) through
// Reached.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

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

// The result of a read a test goes on with, asked whether it reached the
// database; the test fails when it did not.
inline QueryResult Reached(QueryResult result) {
  EXPECT_FALSE(result.unreachable()) << "the database could not be reached";
  return result;
}
inline std::vector<QueryResult> Reached(std::vector<QueryResult> results) {
  for (const QueryResult& result : results)
    EXPECT_FALSE(result.unreachable()) << "the database could not be reached";
  return results;
}

}  // namespace vx::test
