#pragma once
// Splitting and number reading shared by the manifest formats. Numbers are strict: decimal digits
// only (a leading "-" for signed ones), no spaces, no overflow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HelpLuaCommon::AssetsRes {

class TextFields {
 public:
  // Calls `piece` for every part of `text` between separators (an empty text gives one empty part).
  template <class F>
  static void ForEach(std::string_view text, char separator, F&& piece) {
    size_t start = 0;
    for (;;) {
      size_t end = text.find(separator, start);
      if (end == std::string_view::npos) {
        piece(text.substr(start));
        return;
      }
      piece(text.substr(start, end - start));
      start = end + 1;
    }
  }

  // Every part, as owned strings; an empty text gives an empty list.
  static std::vector<std::string> SplitList(std::string_view text, char separator);
  static std::string JoinList(const std::vector<std::string>& list, char separator);

  static std::optional<uint32_t> ParseUInt(std::string_view text);
  static std::optional<int32_t> ParseInt(std::string_view text);
  static std::string_view Trim(std::string_view text);
};

}  // namespace HelpLuaCommon::AssetsRes
