/*
 * Decodes byte buffers into floats, ints and glm vectors. The public functions divide the buffer
 * size by the element size to get a count, then read each component through FloatAt; the int
 * versions also pass it through Truncate. The overloads that take a list append to it and keep
 * what it already holds.
 */
#include "client/util/MyPacker.h"

#include <bit>
#include <cmath>
#include <limits>

namespace HelpLuaCommon {
namespace {

// The caller must ensure that offset + 3 lies inside the buffer; nothing is checked here.
float FloatAt(MyPacker::Bytes bytes, size_t offset) {
  // Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more never
  // reaches a sign bit. Bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
  uint32_t bits = static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                  static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
  return std::bit_cast<float>(bits);
}

// A plain cast of NaN or of a float beyond the int range is undefined, and these bytes come
// from outside.
int Truncate(float value) {
  if (std::isnan(value)) return 0;
  // The largest int has no exact float, so the bound is 2^31 itself, the first value that no
  // longer fits.
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

std::vector<float> MyPacker::UnpackToFloats(Bytes bytes) {
  std::vector<float> out(bytes.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) out[i] = FloatAt(bytes, i * 4);
  return out;
}

std::vector<int> MyPacker::UnpackToInts(Bytes bytes) {
  std::vector<int> out;
  UnpackToInts(bytes, out);
  return out;
}

void MyPacker::UnpackToInts(Bytes bytes, std::vector<int>& list) {
  size_t n = bytes.size() / 4;
  list.reserve(list.size() + n);
  for (size_t i = 0; i < n; ++i) list.push_back(Truncate(FloatAt(bytes, i * 4)));
}

std::vector<glm::vec3> MyPacker::UnpackToVector3s(Bytes bytes) {
  std::vector<glm::vec3> out;
  UnpackToVector3s(bytes, out);
  return out;
}

void MyPacker::UnpackToVector3s(Bytes bytes, std::vector<glm::vec3>& list) {
  // Integer division drops a partial vector: 30 bytes give 2 vectors and the last 6 bytes are not
  // read.
  size_t n = bytes.size() / 12;
  list.reserve(list.size() + n);
  for (size_t i = 0; i < n; ++i)
    list.emplace_back(FloatAt(bytes, i * 12), FloatAt(bytes, i * 12 + 4), FloatAt(bytes, i * 12 + 8));
}

void MyPacker::UnpackToVector2s(Bytes bytes, std::vector<glm::vec2>& list) {
  size_t n = bytes.size() / 8;
  list.reserve(list.size() + n);
  for (size_t i = 0; i < n; ++i) list.emplace_back(FloatAt(bytes, i * 8), FloatAt(bytes, i * 8 + 4));
}

}  // namespace HelpLuaCommon
