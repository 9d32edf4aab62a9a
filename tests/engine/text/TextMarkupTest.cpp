/*
 * Checks the markup tag parser: which texts count as a tag, of what kind and how many characters
 * long. A table covers the kinds over UTF-32 text, and then one colour is read from the middle of
 * a UTF-16 string.
 */
#include <gtest/gtest.h>

#include "engine/text/TextMarkup.h"

using engine::MarkupTag;
using engine::ParseMarkupTag;

TEST(TextMarkupTest, RecognisesTheTags) {
  using K = MarkupTag::Kind;
  struct Case {
    std::u32string text;
    std::optional<K> kind;
    size_t length;
  } cases[] = {
      {U"[ff0000]red", K::Color, 8},  {U"[FF000080]", K::Color, 10}, {U"[-]", K::PopColor, 3},
      {U"[b]", K::Bold, 3},           {U"[/b]", K::EndBold, 4},      {U"[i]", K::Italic, 3},
      {U"[u]", K::Underline, 3},      {U"[s]", K::Strike, 3},        {U"[sub]", K::Subscript, 5},
      {U"[/sup]", K::EndSuperscript, 6}, {U"[url=http://a/b]", K::Link, 16}, {U"[/url]", K::EndLink, 6},
      {U"[c]", K::IgnoreColor, 3},    {U"[/c]", K::EndIgnoreColor, 4},
      {U"[ff00]", std::nullopt, 0},   {U"[gg0000]", std::nullopt, 0}, {U"[x]", std::nullopt, 0},
      {U"[b", std::nullopt, 0},       {U"b]", std::nullopt, 0},       {U"[]", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    auto tag = ParseMarkupTag(std::u32string_view(c.text), 0);
    // An assertion, because the lines below compare a kind and a length only where both sides
    // agree that there is a tag.
    ASSERT_EQ(tag.has_value(), c.kind.has_value()) << std::string(c.text.begin(), c.text.end());
    if (!tag) continue;
    EXPECT_EQ(tag->kind, *c.kind);
    EXPECT_EQ(tag->length, c.length);
  }
  auto red = ParseMarkupTag(std::u16string_view(u"x[ff000080]"), 1);
  ASSERT_TRUE(red);
  EXPECT_FLOAT_EQ(red->color.r, 1.0f);
  EXPECT_FLOAT_EQ(red->color.g, 0.0f);
  // The last byte, 80 in hexadecimal, is 128, so alpha is 128 / 255, about 0.502.
  EXPECT_NEAR(red->color.a, 128.0f / 255.0f, 1e-6);
  // A start past the end (5 in a text of 3) gives no tag.
  EXPECT_FALSE(ParseMarkupTag(std::u16string_view(u"[b]"), 5));
}
