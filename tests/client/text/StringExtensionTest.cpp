/*
 * Pins down the string helpers: which escapes are decoded, which letters the fast lowering
 * changes, and how the case tests judge text without cased letters.
 */
#include <gtest/gtest.h>

#include "client/text/StringExtension.h"

namespace {

TEST(StringExtension, DecodeSlashCharTurnsOnlyNewlineAndTabEscapes) {
  EXPECT_EQ(StringExtension::DecodeSlashChar("\\n\\t"), "\n\t");
  EXPECT_EQ(StringExtension::DecodeSlashChar("a\\nb\\r\\\\c"), "a\nb\\r\\\\c");
  EXPECT_EQ(StringExtension::DecodeSlashChar("\\"), "\\");
  EXPECT_EQ(StringExtension::DecodeSlashChar(""), "");
}

TEST(StringExtension, ToLowerFastLowersOnlyAscii) {
  // The literals are split because B is a hex digit and would otherwise be read as part of the
  // \x80 escape.
  EXPECT_EQ(StringExtension::ToLowerFast("\xC3\x80" "B"), "\xC3\x80" "b");  // capital A with grave, B
  EXPECT_EQ(StringExtension::ToLowerFast("Main.PREFAB"), "main.prefab");
  EXPECT_EQ(StringExtension::ToLowerFast("already lower 123"), "already lower 123");
  EXPECT_EQ(StringExtension::ToLowerFast(""), "");
}

// Text without cased letters, such as digits, Chinese or the empty string, passes both tests,
// while a mix such as aB passes neither.
TEST(StringExtension, CaseTestsCoverEveryScript) {
  struct Case {
    const char* s;
    bool lower;
    bool upper;
  };
  for (auto c : {Case{"", true, true}, Case{"abc", true, false}, Case{"ABC", false, true}, Case{"aB", false, false},
                 Case{"123 -", true, true}, Case{"\xC3\x80", false, true} /* capital A grave */,
                 Case{"\xC3\xA0", true, false} /* small a grave */, Case{"\xD0\x96", false, true} /* Cyrillic Zhe */,
                 Case{"中文", true, true}, Case{"\xFF\xFE", true, true} /* not UTF-8 */}) {
    EXPECT_EQ(StringExtension::IsLower(c.s), c.lower) << c.s;
    EXPECT_EQ(StringExtension::IsUpper(c.s), c.upper) << c.s;
  }
}

}  // namespace
