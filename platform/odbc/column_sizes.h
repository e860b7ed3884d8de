#pragma once
// The sizes of the system's column types, the same on every engine: the
// schema makes its columns with them, and the windows keep what a user types
// to them, so that what a box shows is what is stored.
namespace vx {

// A text column holds this many characters. Every engine counts characters
// alike: SQLite's length(), a PostgreSQL varchar and a MariaDB varchar of
// the utf8mb4 character set all count one for each code point, also for a
// character outside the basic plane.
inline constexpr int kTextColumnChars = 255;

// An amount column is a decimal number of kAmountDigits digits,
// kAmountPlaces of them after the point (DECIMAL(18,2)).
inline constexpr int kAmountDigits = 18;
inline constexpr int kAmountPlaces = 2;

}  // namespace vx
