#pragma once
// Conversions between the encodings text passes through: UTF-8 (scripts, files, labels),
// UTF-16 (positions that scripts count in) and UTF-32 (shaping and layout). Malformed input
// never stops a conversion: each bad UTF-8 sequence becomes U+FFFD, and a lone surrogate is
// carried as it is where the target can hold it (UTF-16, UTF-32) and as U+FFFD in UTF-8.
#include <string>
#include <string_view>

namespace engine::unicode {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// A value that names a character: 0 .. U+10FFFF outside the surrogate range.
constexpr bool IsScalar(long long c) { return c >= 0 && c <= kMaxCodePoint && !(c >= 0xD800 && c <= 0xDFFF); }

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);
// Pairs become one code point; a lone surrogate stays as its own value.
std::u32string Utf16ToUtf32(std::u16string_view text);
// Code points above the basic plane become pairs; values that name no character are skipped.
std::u16string Utf32ToUtf16(std::u32string_view text);

void AppendUtf8(std::string& out, char32_t c);
void AppendUtf16(std::u16string& out, char32_t c);

}  // namespace engine::unicode
