#pragma once
// The byte form of a sequence of typed values shared by the protected value
// files and the record tables: per value a kind byte, a 32-bit little-endian
// length and the data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datafile/data_value.h"

namespace vx::datafile {

void PutU16(std::string& out, uint16_t v);
void PutU32(std::string& out, uint32_t v);
void PutU64(std::string& out, uint64_t v);

// Reads from `in` at `pos` and advances it; false (pos unchanged) when the
// bytes run out.
bool GetU16(std::string_view in, size_t& pos, uint16_t& v);
bool GetU32(std::string_view in, size_t& pos, uint32_t& v);
bool GetBytes(std::string_view in, size_t& pos, size_t n, std::string& out);

void PutValues(std::string& out, const std::vector<DataValue>& values);

// Reads exactly `count` values that fill `in` completely; false on any
// mismatch (a length beyond the end, an unknown kind, bytes left over).
bool GetValues(std::string_view in, size_t count, std::vector<DataValue>& out);

// True when the values have exactly the given kinds, in order.
bool KindsMatch(const std::vector<DataValue>& values, const std::vector<DataValue::Kind>& kinds);

}  // namespace vx::datafile
