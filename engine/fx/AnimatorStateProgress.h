#pragma once
// What an animator reports about one of its states: the state's name (kept as a hash, as the
// animator compares names), its length in seconds and how far it has played.
#include <cstdint>
#include <string_view>

namespace engine {

struct AnimatorStateProgress {
  int32_t shortNameHash = 0;
  float length = 0;
  float normalizedTime = 0;
  bool loop = false;

  static int32_t StringToHash(std::string_view name);
  static AnimatorStateProgress Make(std::string_view name, float length) { return {StringToHash(name), length, 0, false}; }
  bool IsName(std::string_view name) const { return StringToHash(name) == shortNameHash; }
};

}  // namespace engine
