#pragma once
// One entry of the image line: a texture or UI atlas and its size and flags.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/assets/ParseResult.h"

namespace HelpLuaCommon::AssetsRes {

class TexInfo {
 public:
  std::string resName;  // resource name with extension, e.g. "EmojiAtlas.png"
  int32_t width = 0;
  int32_t height = 0;
  bool isTransparent = false;
  bool isResInside = false;  // lies in the app's built-in resources, needs no bundle
  bool isAtlas = false;

  TexInfo() = default;
  TexInfo(std::string resName, int32_t width, int32_t height, bool isTransparent);

  // One entry "name,width,height,flags,isAtlas"; none (with the reason in `result`) for an entry
  // of fewer than five fields or with a field that is not a number.
  static std::optional<TexInfo> FromString(std::string_view entry, ParseResult* result = nullptr);
  // The text after "I:": entries joined by "|". None when any entry is malformed.
  static std::optional<std::vector<TexInfo>> Parse(std::string_view text, ParseResult* result = nullptr);
  static std::string ToString(const std::vector<TexInfo>& list);
  std::string ToString() const;

  bool operator==(const TexInfo&) const = default;
};

}  // namespace HelpLuaCommon::AssetsRes
