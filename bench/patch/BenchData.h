#pragma once
// Deterministic bench inputs: text-like data that compresses, but not to nothing, and an edited
// copy of it that looks like the next version of a bundle.
#include <cstdint>
#include <string>

namespace benchdata {

inline uint64_t Next(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

inline std::string Make(size_t size, uint64_t seed) {
  static const char* words[] = {"asset", "bundle", "texture", "sprite", "zombie", "hero", "weapon", "bullet",
                                "atlas", "shader", "scene", "prefab", "sound", "music", "dog", "material"};
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  std::string out;
  out.reserve(size + 64);
  while (out.size() < size) {
    const uint64_t r = Next(state);
    switch (r % 8) {
      case 0:  // a run of noise, as packed image data would be
        for (int i = 0; i < 24; ++i) out.push_back(static_cast<char>(Next(state)));
        break;
      case 1:
        out += std::to_string(r % 100000);
        out.push_back(' ');
        break;
      default:
        out += words[(r >> 8) % 16];
        out.push_back((r >> 16) % 5 == 0 ? '\n' : ' ');
    }
  }
  out.resize(size);
  return out;
}

// Every `stride` bytes, a small change: a replaced, inserted or deleted piece.
inline std::string Edit(const std::string& old, size_t stride, uint64_t seed) {
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 7;
  std::string out;
  out.reserve(old.size() + old.size() / 100);
  size_t pos = 0;
  while (pos < old.size()) {
    const size_t take = std::min(old.size() - pos, stride / 2 + Next(state) % stride);
    out.append(old, pos, take);
    pos += take;
    const uint64_t r = Next(state);
    const size_t length = 1 + r % 300;
    switch (r % 3) {
      case 0: out += Make(length, r); pos += length; break;  // replace
      case 1: out += Make(length, r); break;                 // insert
      default: pos += length; break;                         // delete
    }
  }
  return out;
}

}  // namespace benchdata
