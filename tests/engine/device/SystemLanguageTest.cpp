/*
 * Checks how locale names map to SystemLanguage values, and the numbers and names those values
 * carry.
 */
#include <gtest/gtest.h>

#include "engine/device/SystemLanguage.h"

using namespace engine;

namespace {

TEST(SystemLanguage, LocaleNamesMapToTheStoredNumbering) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  };
  // Case, encoding and modifier do not matter. For Chinese the region picks the script, and a bare
  // zh stays the general value. Names without a language, such as C or an empty string, give
  // English, while an unrecognised code gives Unknown.
  const Case cases[] = {
      {"en_US.UTF-8", SystemLanguage::English},
      {"C", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"", SystemLanguage::English},
      {"zh", SystemLanguage::Chinese},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant-TW", SystemLanguage::ChineseTraditional},
      {"de_DE@euro", SystemLanguage::German},
      {"pt_BR", SystemLanguage::Portuguese},
      {"nb_NO", SystemLanguage::Norwegian},
      {"ar_EG", SystemLanguage::Arabic},
      {"he_IL", SystemLanguage::Hebrew},
      {"FR_fr", SystemLanguage::French},
      {"tlh", SystemLanguage::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST(SystemLanguage, NumbersAndNames) {
  // These numbers are fixed: adding a language must not shift the existing ones.
  EXPECT_EQ(static_cast<int>(SystemLanguage::Chinese), 6);
  EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
  EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseSimplified), 40);
  EXPECT_EQ(SystemLanguageName(SystemLanguage::Chinese), "Chinese");
  EXPECT_EQ(SystemLanguageName(SystemLanguage::English), "English");
  EXPECT_EQ(SystemLanguageName(SystemLanguage::ChineseTraditional), "ChineseTraditional");
  // Values beyond either end of the enumeration must give a name too, and not be used as a table
  // index unchecked.
  EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(99)), "Unknown");
  EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(-1)), "Unknown");
}

}  // namespace
