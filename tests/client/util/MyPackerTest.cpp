/*
 * Checks the reader that turns packed 32-bit floats into floats, ints and points. Pack builds the
 * input byte by byte, and leftover bytes too few for a whole element are ignored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "client/util/MyPacker.h"

using HelpLuaCommon::MyPacker;

namespace {

// Little-endian bytes of the floats, as scripts pack them.
std::string Pack(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // Shifting puts the low byte first whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  }
  return out;
}

TEST(MyPacker, FloatsAreLittleEndianAndTrailingBytesIgnored) {
  EXPECT_EQ(MyPacker::UnpackToFloats(Pack({1.5f, -2.25f}) + "xyz"), (std::vector<float>{1.5f, -2.25f}));
  // The length is given because the text begins with zero bytes, where a C string would end.
  std::string one("\x00\x00\x80\x3f", 4);  // 1.0f
  EXPECT_EQ(MyPacker::UnpackToFloats(std::string_view(one.data(), 4)), (std::vector<float>{1.0f}));
  EXPECT_TRUE(MyPacker::UnpackToFloats("").empty());
  EXPECT_TRUE(MyPacker::UnpackToFloats("abc").empty());
}

TEST(MyPacker, IntsTruncateTowardsZero) {
  struct Case {
    float in;
    int want;
  };
  // Casting an out-of-range float to int is undefined in C++, so these inputs must clamp to the
  // int limits, and NaN must give 0.
  for (const Case& c : {Case{2.9f, 2}, Case{-2.9f, -2}, Case{0.0f, 0}, Case{1e10f, std::numeric_limits<int>::max()},
                        Case{-1e10f, std::numeric_limits<int>::min()}, Case{NAN, 0}, Case{INFINITY, std::numeric_limits<int>::max()}})
    EXPECT_EQ(MyPacker::UnpackToInts(Pack({c.in})), std::vector<int>{c.want}) << c.in;
  std::vector<int> list{7};
  // The overload with a list appends and keeps what is there.
  MyPacker::UnpackToInts(Pack({3.5f, 4.0f}), list);
  EXPECT_EQ(list, (std::vector<int>{7, 3, 4}));
}

TEST(MyPacker, PointLists) {
  // Seven floats make two points of three; the seventh is dropped.
  auto bytes = Pack({1, 2, 3, 4, 5, 6, 7});
  auto points = MyPacker::UnpackToVector3s(bytes);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1], glm::vec3(4, 5, 6));
  std::vector<glm::vec3> path{glm::vec3(9)};
  MyPacker::UnpackToVector3s(bytes, path);
  EXPECT_EQ(path.size(), 3u);

  std::vector<glm::vec2> flat;
  MyPacker::UnpackToVector2s(Pack({1, 2, 3, 4}) + "x", flat);  // 17 bytes: two points
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[1], glm::vec2(3, 4));
}

}  // namespace
