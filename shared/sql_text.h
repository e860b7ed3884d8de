#pragma once
// The pieces every statement is built from. Values only ever enter a statement
// through Quote; names read from configuration rows only after
// IsSafeIdentifier accepts them; LIKE patterns through EscapeLike.
#include <string>
#include <string_view>

#include "platform/odbc/dialect.h"  // Quote, the one quoting helper

namespace vx {

// A table or column name that may be placed into a statement: one or more
// ASCII letters, digits, "_" or CJK ideographs, nothing else.
bool IsSafeIdentifier(std::string_view name);

// The escape character used by EscapeLike; statements that use an escaped
// pattern end the LIKE with " escape '!'" (LikeEscapeClause).
inline constexpr char kLikeEscape = '!';
inline constexpr const char* kLikeEscapeClause = " escape '!'";

// The value with "%", "_" and the escape character itself escaped, so that it
// matches only itself inside a LIKE pattern. The result still goes through
// Quote (usually after "%" are added around it).
std::string EscapeLike(std::string_view value);

// A count or limit from a user or a file: the whole text must be a
// non-negative whole number (surrounding blanks allowed); anything else
// gives -1 ("no limit").
long long ParseCount(std::string_view text);

}  // namespace vx
