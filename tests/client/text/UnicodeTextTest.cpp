/*
 * Exercises a UTF-16 text type and the builder that assembles such texts from numbers. In code
 * mode the first position of a surrogate pair holds the whole code point and the second holds 0 as
 * a placeholder, so positions and lengths agree with those of the plain mode, where each item is
 * one UTF-16 unit. Cuts, searches and conversions have to keep the items and the text in step. The
 * builder's items become a text in either mode.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "client/text/UnicodeText.h"
#include "client/text/UnicodeTextBuilder.h"

using HelpLuaCommon::Emoji::UnicodeText;
using HelpLuaCommon::Emoji::UnicodeTextBuilder;

namespace {

const std::u16string kGrin = u"\U0001F600";  // a surrogate pair
const std::u16string kAEmojiB = u"a" + kGrin + u"b";

std::vector<int32_t> Items(const UnicodeText& t) {
  std::vector<int32_t> out;
  for (int i = 0; i < t.Length(); ++i) out.push_back(t.Item(i));
  return out;
}

}  // namespace

TEST(UnicodeTextTest, CodeModeHoldsOneCodePerUnitWithThePairsPlaceholder) {
  UnicodeText t(kAEmojiB, true);
  EXPECT_EQ(t.Length(), 4);
  EXPECT_EQ(Items(t), (std::vector<int32_t>{0x61, 0x1F600, 0, 0x62}));
  UnicodeText plain(kAEmojiB, false);
  EXPECT_EQ(plain.Length(), 4);
  EXPECT_EQ(Items(plain), (std::vector<int32_t>{0x61, 0xD83D, 0xDE00, 0x62}));
}

// A lone surrogate keeps its position but has code 0. Empty text in code mode has an empty code
// list, whereas without codes there is no list at all.
TEST(UnicodeTextTest, ParseTreatsLoneSurrogatesAndEmptyText) {
  UnicodeText lone(std::u16string{u'x', static_cast<char16_t>(0xDC00), static_cast<char16_t>(0xD800)}, true);
  EXPECT_EQ(Items(lone), (std::vector<int32_t>{0x78, 0, 0}));
  UnicodeText empty(u"", true);
  ASSERT_TRUE(empty.codes().has_value());
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_FALSE(UnicodeText(u"", false).codes().has_value());
}

TEST(UnicodeTextTest, CopiesAreIndependent) {
  UnicodeText a(kAEmojiB, true);
  UnicodeText b(a);
  // Parsing the original again must not reach the copy's text or codes.
  a.Parse(u"z", true);
  EXPECT_EQ(b.Length(), 4);
  EXPECT_EQ(b.text(), kAEmojiB);
}

TEST(UnicodeTextTest, Utf8BoundaryKeepsPositionsInUtf16Units) {
  // The 8 bytes, 1 + 4 + 1 + 2, become 5 positions: the emoji takes two, the accented letter one.
  UnicodeText t = UnicodeText::FromUtf8("a\xF0\x9F\x98\x80" "b\xC3\xA9", true);
  EXPECT_EQ(Items(t), (std::vector<int32_t>{0x61, 0x1F600, 0, 0x62, 0xE9}));
  EXPECT_EQ(t.Utf8(), "a\xF0\x9F\x98\x80" "b\xC3\xA9");
  // A malformed byte is one replacement character, not lost text around it.
  EXPECT_EQ(Items(UnicodeText::FromUtf8("a\xFF" "b", true)), (std::vector<int32_t>{0x61, 0xFFFD, 0x62}));
}

TEST(UnicodeTextTest, ToTextEncodesCodesOrUnits) {
  std::vector<int32_t> grinAndZero{0x1F600, 0};
  // A 0 is encoded as a real U+0000 here, so the placeholders have to be removed before codes are
  // turned into text.
  EXPECT_EQ(UnicodeText::ToText(grinAndZero, true), kGrin + std::u16string(1, u'\0'));
  // Negative numbers, values above 0x10FFFF and surrogates are skipped in code mode, which leaves
  // only the A.
  std::vector<int32_t> invalid{-1, 0x110000, 0xD800, 0x41};
  EXPECT_EQ(UnicodeText::ToText(invalid, true), u"A");
  // Without codes each number is cut to its low 16 bits: 0x1F641 becomes 0xF641.
  std::vector<int32_t> units{0x1F641, 0x41};
  EXPECT_EQ(UnicodeText::ToText(units, false), (std::u16string{static_cast<char16_t>(0xF641), u'A'}));
  EXPECT_EQ(UnicodeText::ToText({}, true), u"");
}

TEST(UnicodeTextTest, SubstringAndIndexOf) {
  UnicodeText codes(kAEmojiB, true);
  // In code mode a length of 10 on this text of 4 gives back the whole text, including the a
  // before the start.
  EXPECT_EQ(codes.Substring(1, 10).text(), kAEmojiB);
  EXPECT_EQ(codes.Substring(3, 1).text(), u"b");
  EXPECT_EQ(UnicodeText(kAEmojiB, false).Substring(1, 2).text(), kGrin);
  for (bool useCodes : {true, false}) {
    UnicodeText t(kAEmojiB, useCodes);
    EXPECT_EQ(t.IndexOf(0x62, 2), 3);
    EXPECT_EQ(t.IndexOf(0x61, 1), -1);
    // A start equal to the length is allowed and finds nothing; one past it is an error.
    EXPECT_EQ(t.IndexOf(0x61, 4), -1);
  }
}

// A cut keeps or drops an emoji as a whole. An emoji taken without its placeholder gets it back,
// so Substring(1, 1) has length 2, and a placeholder left without its emoji disappears, so
// removing one position of the emoji shortens the text by two.
TEST(UnicodeTextTest, CutsThroughAPairNeverMakeANulCharacter) {
  UnicodeText t(kAEmojiB, true);
  struct Case {
    const char* what;
    UnicodeText result;
    std::u16string text;
    std::vector<int32_t> codes;
  } cases[] = {
      {"the emoji and its placeholder", t.Substring(1, 2), kGrin, {0x1F600, 0}},
      {"the placeholder and b", t.Substring(2, 2), u"b", {0x62}},
      {"the emoji without its placeholder", t.Substring(1, 1), kGrin, {0x1F600, 0}},
      {"remove a", t.Remove(0, 1), kGrin + u"b", {0x1F600, 0, 0x62}},
      {"remove b", t.Remove(3, 1), u"a" + kGrin, {0x61, 0x1F600, 0}},
      {"remove the emoji's first position", t.Remove(1, 1), u"ab", {0x61, 0x62}},
      {"remove the whole emoji", t.Remove(1, 2), u"ab", {0x61, 0x62}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.text(), c.text) << c.what;
    EXPECT_EQ(Items(c.result), c.codes) << c.what;
    EXPECT_EQ(c.result.text().find(u'\0'), std::u16string::npos) << c.what;
  }
  // A real U+0000 in the text stays.
  UnicodeText nul(std::u16string{u'a', u'\0', u'b'}, true);
  EXPECT_EQ(nul.Remove(0, 1).text(), (std::u16string{u'\0', u'b'}));
}

TEST(UnicodeTextTest, OutOfRangeArgumentsAreErrors) {
  for (bool useCodes : {true, false}) {
    UnicodeText t(kAEmojiB, useCodes);
    EXPECT_THROW(t.Item(4), std::out_of_range);
    EXPECT_THROW(t.Item(-1), std::out_of_range);
    EXPECT_THROW(t.Substring(-1, 2), std::out_of_range);
    EXPECT_THROW(t.Substring(3, 2), std::out_of_range);
    EXPECT_THROW(t.Substring(1, -1), std::out_of_range);
    EXPECT_THROW(t.Remove(2, 3), std::out_of_range);
    // The start is checked even when nothing is to be removed: 5 lies beyond the length of 4.
    EXPECT_THROW(t.Remove(5, 0), std::out_of_range);
    EXPECT_THROW(t.IndexOf(0x61, -1), std::out_of_range);
    EXPECT_THROW(t.IndexOf(0x61, 5), std::out_of_range);
  }
  try {
    UnicodeText(u"abc", true).Substring(2, 2);
    // Reached only when the call above did not throw.
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "UnicodeText.Substring: start 2 and length 2 are outside a text of length 3");
  }
  // Without codes a length equal to the whole text gets no special treatment: 1 + 3 exceeds 3.
  EXPECT_THROW(UnicodeText(u"abc", false).Substring(1, 3), std::out_of_range);
}

TEST(UnicodeTextTest, ToArabicJoinsAndReordersAndKeepsTags) {
  // seen, lam, alef, meem: initial seen, the lam-alef ligature, isolated meem, right to left.
  UnicodeText salam(u"\u0633\u0644\u0627\u0645", false);
  salam.ToArabic(false);
  // The result is in display order, so meem, the last letter, comes first.
  EXPECT_EQ(salam.text(), u"\uFEE1\uFEFC\uFEB3");
  EXPECT_FALSE(salam.useCodes());

  UnicodeText tagged(u"[ff0000]\u0628\u0627[-]", true);
  tagged.ToArabic(true);
  // The colour tags keep their place and spelling; only the letters between them are joined and
  // reversed.
  EXPECT_EQ(tagged.text(), u"[ff0000]\uFE8E\uFE91[-]");
  EXPECT_EQ(tagged.Length(), static_cast<int>(tagged.text().size()));

  // Each line is reordered on its own, and digits after Arabic letters become Arabic-Indic.
  UnicodeText lines(u"\u0628 1\nab", false);
  lines.ToArabic(false);
  EXPECT_EQ(lines.text(), u"\u0661 \uFE8F\nab");
}

TEST(UnicodeTextTest, ToArabicInCodeModeParsesAgainWithTheEmoji) {
  UnicodeText t(u"\u0644\u0627 " + kGrin, true);
  t.ToArabic(true);
  // The reordering moves the emoji to the front without swapping the halves of its pair.
  EXPECT_EQ(t.text(), kGrin + u" \uFEFB");
  EXPECT_EQ(Items(t), (std::vector<int32_t>{0x1F600, 0, 0x20, 0xFEFB}));
  UnicodeText plain(u"\u0644\u0627", true);
  // The argument decides the mode afterwards, whatever it was before.
  plain.ToArabic(false);
  EXPECT_FALSE(plain.useCodes());
}

TEST(UnicodeTextBuilderTest, AppendsInsertsAndTurnsIntoText) {
  UnicodeTextBuilder b;
  b.Append(std::optional<std::u16string>(kGrin));
  EXPECT_EQ(b.Length(), 2);
  // Each lone surrogate is skipped by ToText in code mode.
  EXPECT_EQ(b.ToUnicodeText(true).text(), u"");
  EXPECT_EQ(b.ToUnicodeText(false).text(), kGrin);

  UnicodeTextBuilder c;
  c.Append(std::nullopt);
  c.Append(UnicodeText(u"ab", true));
  c.Append(0x1F601);
  c.Insert(1, u"xy");
  EXPECT_EQ(c.items, (std::vector<int32_t>{0x61, 0x78, 0x79, 0x62, 0x1F601}));
  // The single item 0x1F601 becomes a surrogate pair, so 5 items give 6 units of text.
  EXPECT_EQ(c.ToUnicodeText(true).text(), u"axyb\U0001F601");
  // A length above the current one does not pad the builder; a smaller one cuts it.
  c.SetLength(10);
  EXPECT_EQ(c.Length(), 5);
  c.SetLength(2);
  EXPECT_EQ(c.items, (std::vector<int32_t>{0x61, 0x78}));
  c.SetItem(1, 0x7A);
  EXPECT_EQ(c.Item(1), 0x7A);
  // An index equal to the length is valid and appends.
  c.Insert(2, u"!");
  EXPECT_EQ(c.ToUnicodeText(false).text(), u"az!");

  UnicodeTextBuilder plain;
  // A text contributes its items as its own mode holds them, here the two halves of the pair.
  plain.Append(UnicodeText(kGrin, false));
  EXPECT_EQ(plain.items, (std::vector<int32_t>{0xD83D, 0xDE00}));
}

TEST(UnicodeTextBuilderTest, OutOfRangeIndicesAreErrors) {
  UnicodeTextBuilder b;
  b.Append(0x41);
  EXPECT_THROW(b.Item(1), std::out_of_range);
  EXPECT_THROW(b.SetItem(-1, 0), std::out_of_range);
  EXPECT_THROW(b.Insert(2, u"x"), std::out_of_range);
  EXPECT_THROW(b.SetLength(-1), std::out_of_range);
  // The refused calls have left the one item in place.
  EXPECT_EQ(b.Length(), 1);
}
