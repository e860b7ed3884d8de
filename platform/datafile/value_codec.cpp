/*
 * Encodes and decodes little-endian integers and sequences of typed values. The Put functions
 * append to a string. The Get functions read at a cursor and move it only when enough bytes
 * remain. GetValues decodes a whole buffer into a vector, and KindsMatch compares the decoded
 * kinds with a field list.
 */
#include "platform/datafile/value_codec.h"

namespace vx::datafile {

void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool GetU16(std::string_view in, size_t& pos, uint16_t& v) {
  // Testing pos > in.size() first keeps in.size() - pos from wrapping: with pos 10 and size 8, it
  // fails instead of underflowing.
  if (pos > in.size() || in.size() - pos < 2) return false;
  v = static_cast<uint16_t>(static_cast<unsigned char>(in[pos]) |
                            (static_cast<unsigned char>(in[pos + 1]) << 8));
  pos += 2;
  return true;
}

bool GetU32(std::string_view in, size_t& pos, uint32_t& v) {
  if (pos > in.size() || in.size() - pos < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
  pos += 4;
  return true;
}

bool GetBytes(std::string_view in, size_t& pos, size_t n, std::string& out) {
  if (pos > in.size() || in.size() - pos < n) return false;
  out.assign(in.data() + pos, n);
  pos += n;
  return true;
}

void PutValues(std::string& out, const std::vector<DataValue>& values) {
  for (const DataValue& v : values) {
    // The kind byte is 1 for Bytes and 0 for any other kind, so GetValues reads every non-Bytes
    // value back as Text.
    out.push_back(v.kind == DataValue::Bytes ? 1 : 0);
    PutU32(out, static_cast<uint32_t>(v.data.size()));
    out += v.data;
  }
}

bool GetValues(std::string_view in, size_t count, std::vector<DataValue>& out) {
  std::vector<DataValue> values;
  // Each value takes at least five bytes, so a count the input cannot hold is
  // refused before anything is reserved for it.
  if (count > in.size() / 5 + 1) return false;
  values.reserve(count);
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    // Stops before the kind byte is read past the end.
    if (pos >= in.size()) return false;
    unsigned char kind = static_cast<unsigned char>(in[pos++]);
    if (kind > 1) return false;
    uint32_t len = 0;
    DataValue v;
    v.kind = kind == 1 ? DataValue::Bytes : DataValue::Text;
    if (!GetU32(in, pos, len) || !GetBytes(in, pos, len, v.data)) return false;
    values.push_back(std::move(v));
  }
  // Leftover bytes fail the read: with count 1, input 00 02 00 00 00 'a' 'b' plus one extra byte
  // is refused.
  if (pos != in.size()) return false;
  // `out` is assigned only on success, so a failed read leaves it unchanged.
  out = std::move(values);
  return true;
}

bool KindsMatch(const std::vector<DataValue>& values, const std::vector<DataValue::Kind>& kinds) {
  if (values.size() != kinds.size()) return false;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i].kind != kinds[i]) return false;
  return true;
}

}  // namespace vx::datafile
