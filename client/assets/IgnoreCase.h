#pragma once
// Hashing and equality for names that compare ordinally ignoring ASCII letter case (bundle,
// asset and script names). Both are transparent, so maps keyed by std::string can be searched
// with a std::string_view without building a string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace HelpLuaCommon::AssetsRes {

constexpr char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Deliberately not noexcept: standard unordered containers then keep each node's hash instead of
// recomputing it while walking a bucket.
struct IgnoreCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the folded bytes
    for (char c : s) {
      h ^= static_cast<unsigned char>(FoldCase(c));
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
  }
};

struct IgnoreCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
  }
};

// Case-sensitive counterpart, transparent as well (hashes, image and shader names).
struct ExactHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct ExactEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && IgnoreCaseEqual{}(text.substr(0, prefix.size()), prefix);
}

}  // namespace HelpLuaCommon::AssetsRes
