#pragma once
// A text value that labels lay out: the UTF-16 text, and in code mode also one code per UTF-16
// position (a pair's high position holds the whole code point, its low position 0), so that
// positions count as scripts count them while an emoji above the basic plane is one code.
// Positions, starts and lengths are UTF-16 positions; one outside the text is an error
// (std::out_of_range with a message that says which value was wrong).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HelpLuaCommon::Emoji {

class UnicodeText {
 public:
  UnicodeText() : UnicodeText(std::u16string(), false) {}
  UnicodeText(std::u16string text, bool useCodes) { Parse(std::move(text), useCodes); }
  // From UTF-8 (labels and scripts hold UTF-8; malformed bytes become U+FFFD).
  static UnicodeText FromUtf8(std::string_view text, bool useCodes);

  void Parse(std::u16string text, bool useCodes);

  // The code or UTF-16 unit at position i.
  int32_t Item(int i) const;
  int Length() const;
  bool useCodes() const { return codes_.has_value(); }
  const std::u16string& text() const { return text_; }
  std::string Utf8() const;
  const std::optional<std::vector<int32_t>>& codes() const { return codes_; }

  // The UTF-16 encoding of the codes: with useCodes each value as a code point (0 gives U+0000,
  // values that name no character are skipped), without it each value's low 16 bits.
  static std::u16string ToText(std::span<const int32_t> codes, bool useCodes);

  // `length` positions from `start`; in code mode a length of at least Length() keeps the whole.
  UnicodeText Substring(int start, int length) const;
  // The first position at or after start holding code, or -1.
  int IndexOf(int32_t code, int start) const;
  // The text without `count` positions from `start`.
  UnicodeText Remove(int start, int count) const;
  // Shapes the text for right-to-left display, leaving markup tags as they are.
  void ToArabic(bool useCodes);

  // The code points of the text as a layout draws them: in code mode the codes without the
  // placeholders of pairs, in plain mode the UTF-16 text decoded.
  std::u32string CodePoints() const;

 private:
  // Code mode: the text of codes[first, first + count) where the placeholder of a pair (a 0
  // whose UTF-16 unit is a surrogate) adds nothing instead of a U+0000.
  std::u16string CodesToText(const std::vector<int32_t>& codes, const std::vector<bool>& keep) const;
  void CheckRange(const char* operation, int start, int count) const;

  std::u16string text_;
  std::optional<std::vector<int32_t>> codes_;
};

}  // namespace HelpLuaCommon::Emoji
