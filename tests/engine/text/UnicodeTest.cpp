#include <gtest/gtest.h>

#include "engine/text/Unicode.h"

namespace uc = engine::unicode;

TEST(UnicodeTest, ConvertsBetweenEncodings) {
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e-acute, euro, grinning face
  EXPECT_EQ(uc::Utf8ToUtf32(utf8), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
  EXPECT_EQ(uc::Utf8ToUtf16(utf8), (std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(uc::Utf16ToUtf8(uc::Utf8ToUtf16(utf8)), utf8);
  EXPECT_EQ(uc::Utf32ToUtf8(uc::Utf8ToUtf32(utf8)), utf8);
  EXPECT_EQ(uc::Utf32ToUtf16(U"\U0001F600x"), u"\U0001F600x");
}

TEST(UnicodeTest, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"\xFF", {0xFFFD}},
      {"a\xC3", {U'a', 0xFFFD}},                 // cut sequence
      {"\xC0\xAF", {0xFFFD}},                    // an overlong slash
      {"\xED\xA0\x80", {0xFFFD}},                // an encoded surrogate
      {"\xF4\x90\x80\x80", {0xFFFD}},            // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(uc::Utf8ToUtf32(c.in), c.out) << c.in;
  // A lone surrogate stays in UTF-32 and becomes U+FFFD in UTF-8.
  std::u16string lone{u'x', static_cast<char16_t>(0xD800)};
  EXPECT_EQ(uc::Utf16ToUtf32(lone), (std::u32string{U'x', 0xD800}));
  EXPECT_EQ(uc::Utf16ToUtf8(lone), "x\xEF\xBF\xBD");
}
