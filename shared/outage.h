#pragma once
// A read that could not reach the database (its connection was lost and
// could not be opened again) is no answer (QueryResult::unreachable, Answer).
// A step of the user that meets one tells the user that the database cannot
// be reached, once, and does not go on as if the rows it looked for were not
// there.

namespace vx {

inline constexpr const char* kDatabaseUnreachableText =
    "您好，数据库暂时无法连接，请稍后再试！谢谢！";

// Shows that the database cannot be reached.
void TellDatabaseUnreachable();

}  // namespace vx
