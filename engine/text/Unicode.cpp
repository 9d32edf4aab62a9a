/*
 * Converts strings between UTF-8, UTF-16 and UTF-32 one code point at a time. UTF-8 input is read
 * by DecodeUtf8, and the two Append functions encode single code points onto the end of a string.
 * Utf16ToUtf8 goes by way of UTF-32, so surrogate pairs are joined before they are encoded.
 */
#include "engine/text/Unicode.h"

namespace engine::unicode {

namespace {

// Decodes one UTF-8 sequence at text[i], advancing i; overlong forms, surrogates and values
// past U+10FFFF give U+FFFD after consuming the bytes that belonged to the bad sequence.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and pass them as ASCII
  // below.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) { extra = 1; value = lead & 0x1F; minimum = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { extra = 2; value = lead & 0x0F; minimum = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { extra = 3; value = lead & 0x07; minimum = 0x10000; }
  else return kReplacement;
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so it is decoded next: E2 41 gives
    // U+FFFD, then "A".
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
    value = (value << 6) | (byte(i++) & 0x3F);
  }
  // C0 AF decodes to 0x2F, below the two-byte minimum 0x80, so it is refused as overlong.
  if (value < minimum || !IsScalar(value)) return kReplacement;
  return value;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (!IsScalar(c)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  // Lone surrogates pass through here unchanged; `c` must not exceed U+10FFFF.
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves 0xF600: its top bits 0x3D give D83D, its low ten bits 0x200 give DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

std::u32string Utf8ToUtf32(std::string_view text) {
  std::u32string out;
  // Enough for any input, as each code point consumes at least one byte.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out += DecodeUtf8(text, i);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUtf16(out, DecodeUtf8(text, i));
  return out;
}

std::u32string Utf16ToUtf32(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out += c;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : Utf16ToUtf32(text)) AppendUtf8(out, c);
  return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf32ToUtf16(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // AppendUtf16 checks no range, so values past U+10FFFF must be dropped before it.
  for (char32_t c : text)
    if (IsScalar(c)) AppendUtf16(out, c);
  return out;
}

}  // namespace engine::unicode
