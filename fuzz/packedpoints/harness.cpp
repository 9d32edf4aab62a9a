// Packed float arrays: never crash, yield exactly one element per whole element of input, and
// the integer and point forms agree with the float form.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/util/MyPacker.h"

using HelpLuaCommon::MyPacker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MyPacker::Bytes bytes(data, size);
  auto floats = MyPacker::UnpackToFloats(bytes);
  auto ints = MyPacker::UnpackToInts(bytes);
  auto points = MyPacker::UnpackToVector3s(bytes);
  std::vector<glm::vec2> flat{glm::vec2(1, 2)};
  MyPacker::UnpackToVector2s(bytes, flat);
  if (floats.size() != size / 4 || ints.size() != size / 4 || points.size() != size / 12 ||
      flat.size() != 1 + size / 8)
    std::abort();
  for (size_t i = 0; i < floats.size(); ++i) {
    float f = floats[i];
    if (std::isfinite(f) && std::fabs(f) < 2e9f && ints[i] != static_cast<int>(f)) std::abort();
    if (std::isnan(f) && ints[i] != 0) std::abort();
  }
  for (size_t i = 0; i < points.size(); ++i) {
    float x = floats[i * 3];
    if (!(points[i].x == x || (std::isnan(points[i].x) && std::isnan(x)))) std::abort();
  }
  return 0;
}
