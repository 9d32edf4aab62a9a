/*
 * Holds UTF-16 text and, in code mode, a parallel list with one code per UTF-16 position. Parse
 * builds both, and the editing methods return new values that are parsed again, so the two stay
 * the same length. Substring and Remove mark the positions to keep and let CodesToText write them
 * out. ToArabic is the one edit that changes the object itself.
 */
#include "client/text/UnicodeText.h"

#include <stdexcept>

#include "engine/text/RightToLeftShaper.h"
#include "engine/text/TextMarkup.h"
#include "engine/text/Unicode.h"

namespace HelpLuaCommon::Emoji {

namespace uc = engine::unicode;

namespace {

// The shaper works on whole code points, so the text is widened to UTF-32 and turned back
// afterwards.
std::u16string ShapeRightToLeft(std::u16string_view text) {
  engine::RightToLeftShaper::Options options;
  options.numbers = engine::RightToLeftShaper::Numbers::ByContext;
  options.leftToRightContext = false;
  return uc::Utf32ToUtf16(engine::RightToLeftShaper::Shape(uc::Utf16ToUtf32(text), options));
}

}  // namespace

UnicodeText UnicodeText::FromUtf8(std::string_view text, bool useCodes) {
  return UnicodeText(uc::Utf8ToUtf16(text), useCodes);
}

void UnicodeText::Parse(std::u16string text, bool useCodes) {
  text_ = std::move(text);
  if (!useCodes) {
    codes_.reset();
    return;
  }
  // Starts with all zeros, so a lone surrogate, which neither branch below fills, keeps 0.
  std::vector<int32_t> codes(text_.size(), 0);
  for (size_t i = 0; i < text_.size(); ++i) {
    char16_t unit = text_[i];
    if (!uc::IsSurrogate(unit)) {
      codes[i] = unit;
    } else if (uc::IsHighSurrogate(unit) && i + 1 < text_.size() && uc::IsLowSurrogate(text_[i + 1])) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      codes[i] = 0x10000 + ((unit - 0xD800) << 10) + (text_[i + 1] - 0xDC00);
      ++i;  // the low position keeps 0
    }
  }
  codes_ = std::move(codes);
}

// Both modes give the same number, since codes_ has one entry per UTF-16 unit.
int UnicodeText::Length() const { return codes_ ? static_cast<int>(codes_->size()) : static_cast<int>(text_.size()); }

int32_t UnicodeText::Item(int i) const {
  if (i < 0 || i >= Length())
    throw std::out_of_range("UnicodeText: index " + std::to_string(i) + " is outside a text of length " +
                            std::to_string(Length()));
  return codes_ ? (*codes_)[static_cast<size_t>(i)] : static_cast<int32_t>(text_[static_cast<size_t>(i)]);
}

std::string UnicodeText::Utf8() const { return uc::Utf16ToUtf8(text_); }

std::u16string UnicodeText::ToText(std::span<const int32_t> codes, bool useCodes) {
  std::u16string out;
  out.reserve(codes.size());
  for (int32_t value : codes) {
    if (!useCodes) {
      // A code above 0xFFFF loses its high bits here: 0x1F600 becomes the unit 0xF600.
      out += static_cast<char16_t>(static_cast<uint32_t>(value) & 0xFFFF);
    } else if (uc::IsScalar(value)) {
      uc::AppendUtf16(out, static_cast<char32_t>(value));
    }
  }
  return out;
}

void UnicodeText::CheckRange(const char* operation, int start, int count) const {
  const int length = Length();
  // Compares with length - start instead of adding start and count, which could overflow int for a
  // huge count. The earlier tests keep that difference from being negative.
  if (start < 0 || count < 0 || start > length || count > length - start)
    throw std::out_of_range(std::string("UnicodeText.") + operation + ": start " + std::to_string(start) +
                            " and length " + std::to_string(count) + " are outside a text of length " +
                            std::to_string(length));
}

// `keep` needs one flag per code. The high position alone decides about a pair: kept, it writes
// the whole character; the low position adds nothing.
std::u16string UnicodeText::CodesToText(const std::vector<int32_t>& codes, const std::vector<bool>& keep) const {
  std::u16string out;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (!keep[i]) continue;
    // A 0 stands for the text's own character only where the text holds U+0000; elsewhere it
    // is the placeholder of a pair (or of a lone surrogate) and must not become a character.
    if (codes[i] == 0 && i < text_.size() && text_[i] != 0) continue;
    if (uc::IsScalar(codes[i])) uc::AppendUtf16(out, static_cast<char32_t>(codes[i]));
  }
  return out;
}

UnicodeText UnicodeText::Substring(int start, int length) const {
  // Returns before the range check, so in code mode a length this large makes any start
  // acceptable, even one outside the text.
  if (codes_ && length >= Length()) return *this;
  CheckRange("Substring", start, length);
  if (!codes_) return UnicodeText(text_.substr(static_cast<size_t>(start), static_cast<size_t>(length)), false);
  // Example: "a", U+1F600, "b" has the codes a, 1F600, 0, b. Substring(1, 1) yields the whole
  // emoji, so the result has length 2; Substring(2, 2) yields just "b".
  std::vector<bool> keep(codes_->size(), false);
  for (int i = start; i < start + length; ++i) keep[static_cast<size_t>(i)] = true;
  // Parsed again so the codes stay aligned with the text when a cut went through a pair.
  return UnicodeText(CodesToText(*codes_, keep), true);
}

int UnicodeText::IndexOf(int32_t code, int start) const {
  if (start < 0 || start > Length())
    throw std::out_of_range("UnicodeText.IndexOf: start " + std::to_string(start) +
                            " is outside a text of length " + std::to_string(Length()));
  // In plain mode single units are compared, so a code above 0xFFFF is not found. In code mode a
  // search for 0 also stops at a pair's low position. A start equal to Length() gives -1.
  for (int i = start; i < Length(); ++i)
    if (Item(i) == code) return i;
  return -1;
}

UnicodeText UnicodeText::Remove(int start, int count) const {
  CheckRange("Remove", start, count);
  if (!codes_) {
    std::u16string text = text_;
    text.erase(static_cast<size_t>(start), static_cast<size_t>(count));
    return UnicodeText(std::move(text), false);
  }
  // Removing just the low position of a pair leaves the emoji whole; removing just the high
  // position takes all of it away.
  std::vector<bool> keep(codes_->size(), true);
  for (int i = start; i < start + count; ++i) keep[static_cast<size_t>(i)] = false;
  return UnicodeText(CodesToText(*codes_, keep), true);
}

// Shapes each run between markup tags on its own and copies the tags unchanged, so a tag's
// characters are never reordered. `plain` is a view into text_, so text_ must stay untouched until
// the result is complete.
void UnicodeText::ToArabic(bool useCodes) {
  const bool wasCodeMode = codes_.has_value();
  std::u16string_view plain = text_;
  std::u16string result;
  result.reserve(plain.size());
  size_t runStart = 0;
  for (size_t i = 0; i < plain.size();) {
    auto tag = engine::ParseMarkupTag(plain, i);
    if (!tag) {
      ++i;
      continue;
    }
    if (i > runStart) result += ShapeRightToLeft(plain.substr(runStart, i - runStart));
    result += plain.substr(i, tag->length);
    i += tag->length;
    runStart = i;
  }
  if (runStart < plain.size()) result += ShapeRightToLeft(plain.substr(runStart));
  // useCodes counts only when the text was in code mode; plain text stays plain. Parsing again
  // matches the codes to the shaped text.
  if (wasCodeMode) Parse(std::move(result), useCodes);
  else text_ = std::move(result);
}

std::u32string UnicodeText::CodePoints() const {
  if (!codes_) return uc::Utf16ToUtf32(text_);
  std::u32string out;
  out.reserve(codes_->size());
  for (size_t i = 0; i < codes_->size(); ++i) {
    int32_t c = (*codes_)[i];
    // Also skips a lone surrogate, whose code is 0 as well; a real U+0000 in the text is kept.
    if (c == 0 && text_[i] != 0) continue;  // a pair's placeholder
    out += static_cast<char32_t>(c);
  }
  return out;
}

}  // namespace HelpLuaCommon::Emoji
