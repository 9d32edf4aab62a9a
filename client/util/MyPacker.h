#pragma once
// Unpacking of packed arrays that scripts send as byte strings: 32-bit IEEE floats in
// little-endian order, back to back, no header. Trailing bytes short of a whole element are
// ignored.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace HelpLuaCommon {

class MyPacker {
 public:
  using Bytes = std::span<const uint8_t>;
  static Bytes View(std::string_view bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  }

  static std::vector<float> UnpackToFloats(Bytes bytes);
  // Each float truncated towards zero; NaN gives 0 and values beyond the int range saturate.
  static std::vector<int> UnpackToInts(Bytes bytes);
  static void UnpackToInts(Bytes bytes, std::vector<int>& list);
  static std::vector<glm::vec3> UnpackToVector3s(Bytes bytes);
  static void UnpackToVector3s(Bytes bytes, std::vector<glm::vec3>& list);
  static void UnpackToVector2s(Bytes bytes, std::vector<glm::vec2>& list);

  static std::vector<float> UnpackToFloats(std::string_view bytes) { return UnpackToFloats(View(bytes)); }
  static std::vector<int> UnpackToInts(std::string_view bytes) { return UnpackToInts(View(bytes)); }
  static void UnpackToInts(std::string_view bytes, std::vector<int>& list) { UnpackToInts(View(bytes), list); }
  static std::vector<glm::vec3> UnpackToVector3s(std::string_view bytes) { return UnpackToVector3s(View(bytes)); }
  static void UnpackToVector3s(std::string_view bytes, std::vector<glm::vec3>& list) {
    UnpackToVector3s(View(bytes), list);
  }
  static void UnpackToVector2s(std::string_view bytes, std::vector<glm::vec2>& list) {
    UnpackToVector2s(View(bytes), list);
  }
};

}  // namespace HelpLuaCommon
