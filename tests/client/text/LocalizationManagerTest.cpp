/*
 * Exercises string lookup by language: the first lookup fetches a table by name through the table
 * source, parses it and keeps it, empty or not, for later lookups. The fixture serves the tables
 * from files in a temporary folder and counts the requests. The language, the table and its source
 * are static and outlive a test, and a language number is also kept in the preferences, so setup
 * and teardown put all of these into a known state.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/text/LocalizationManager.h"
#include "tests/support/TestFolder.h"
#include "engine/io/Paths.h"
#include "engine/io/Preferences.h"
#include "engine/ui/TextLabel.h"

namespace fs = std::filesystem;

namespace {

// String tables as files in a temporary folder, handed out by name like the loaded bundles do.
class LocalizationTest : public ::testing::Test {
 protected:
  // The data folder is redirected before the preferences are reloaded and wiped, so that the wipe
  // falls on the temporary folder.
  void SetUp() override {
    fs::create_directories(dir / "prefs");
    engine::Paths::SetDataFolder((dir / "prefs").string());
    engine::Preferences::Reload();
    engine::Preferences::DeleteAll();
    LocalizationManager::Clear();
    LocalizationManager::SetTableSource([this](std::string_view name) -> std::optional<std::string> {
      // Counted before the file is opened, so a request for a table that does not exist counts
      // too.
      ++lookups;
      std::ifstream in(dir / std::string(name), std::ios::binary);
      if (!in) return std::nullopt;
      return std::string(std::istreambuf_iterator<char>(in), {});
    });
  }
  // The source captures this fixture and must be detached before the fixture goes away. The
  // preferences are wiped while the paths still point at the temporary folder; the reload comes
  // after the reset so that later code sees the default folder again.
  void TearDown() override {
    LocalizationManager::SetLanguage(LocalizationManager::kDefaultLanguage);
    LocalizationManager::SetTableSource(nullptr);
    LocalizationManager::Clear();
    engine::Preferences::DeleteAll();
    engine::Paths::ResetToDefaults();
    engine::Preferences::Reload();
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }

  TestFolder dir{"loc"};
  int lookups = 0;
};

TEST_F(LocalizationTest, LooksUpKeysOfTheChineseTable) {
  Write("string_zh_CN.txt", R"([["retry","Retry"],["ok","OK"]])");
  Write("string_en.txt", R"([["retry","english"]])");
  EXPECT_EQ(LocalizationManager::GetString("retry"), "Retry");
  EXPECT_EQ(LocalizationManager::GetString("ok"), "OK");
  // An absent key gives an empty string, and the English table is not asked for it: the count
  // below stays at 1.
  EXPECT_EQ(LocalizationManager::GetString("nothing"), "");
  EXPECT_EQ(lookups, 1);  // loaded once
}

TEST_F(LocalizationTest, FallsBackToTheEnglishTableAndSwitchesRightToLeftOff) {
  Write("string_en.txt", "[\n  [\"retry\", \"Retry\"],\n  [\"ok\", \"OK\"]\n]\n");
  // Switched on beforehand, so that the check at the end proves the lookup turned it off.
  engine::TextLabel::Arabic = true;
  EXPECT_EQ(LocalizationManager::GetString("ok"), "OK");
  EXPECT_FALSE(engine::TextLabel::Arabic);
}

TEST_F(LocalizationTest, MissingTableStaysEmptyUntilCleared) {
  EXPECT_EQ(LocalizationManager::GetString("retry"), "");
  // A failed search still leaves a table in place, an empty one, and that is why the file written
  // next goes unnoticed until Clear.
  EXPECT_TRUE(LocalizationManager::HasTable());
  Write("string_zh_CN.txt", R"([["retry","Retry"]])");
  EXPECT_EQ(LocalizationManager::GetString("retry"), "");  // not looked for again
  LocalizationManager::Clear();
  EXPECT_FALSE(LocalizationManager::HasTable());
  EXPECT_EQ(LocalizationManager::GetString("retry"), "Retry");
}

// Two outcomes must be told apart here. A malformed row sets the error and discards everything,
// even the good rows before it. A row with fewer than two elements ends the reading without an
// error and keeps the rows read so far. A closing bracket inside a text counts as malformed, while
// an opening one does no harm.
TEST_F(LocalizationTest, TableReadingRules) {
  struct Case {
    const char* name;
    std::string text;
    LocalizationManager::Table expected;
    bool fails;
  };
  const Case cases[] = {
      {"two rows", R"([["retry","Retry"],["ok","OK"]])", {{"retry", "Retry"}, {"ok", "OK"}}, false},
      {"closing bracket inside a text", R"([["a","1"],["b","x]y"],["c","3"]])", {}, true},
      {"row of one element stops the filling", R"([["a","1"],["b"],["c","3"]])", {{"a", "1"}}, false},
      {"later duplicate wins", R"([["a","1"],["a","2"]])", {{"a", "2"}}, false},
      {"extra elements ignored", R"([["a","1","x","y"]])", {{"a", "1"}}, false},
      {"opening bracket without a closing one", R"([["a","1"],["b","2")", {}, true},
      {"row that is not JSON", R"([["a","1"],[b,2]])", {}, true},
      {"row with a number", R"([["a",1]])", {}, true},
      {"opening bracket inside a text is fine", R"([["a","[1"],["b","2"]])", {{"a", "[1"}, {"b", "2"}}, false},
      {"escapes and non-ASCII", R"([["t","line\nnext \u4e2d"],["z","中文"]])",
       {{"t", "line\nnext \xE4\xB8\xAD"}, {"z", "中文"}}, false},
      {"byte-order mark", "\xEF\xBB\xBF[[\"a\",\"1\"]]", {{"a", "1"}}, false},
      {"empty outer array", "[]", {}, false},
      {"empty file", "", {}, false},
      {"empty row ends filling", R"([[],["a","1"]])", {}, false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(LocalizationManager::ReadTable(c.text, &error), c.expected) << c.name;
    EXPECT_EQ(!error.empty(), c.fails) << c.name << ": " << error;
  }
  std::string error;
  LocalizationManager::ReadTable(R"([["a","1"],["b")", &error);
  // The index is that of the opening bracket that has no partner: the first row takes positions 1
  // to 9, the comma is 10, and the second row opens at 11.
  EXPECT_EQ(error, "Error start in index: 11");
}

TEST_F(LocalizationTest, BrokenFileGivesEmptyLookups) {
  // The bracket in the first text spoils the whole table, so the sound row for ok is lost as well.
  Write("string_zh_CN.txt", R"([["retry","Re]try"],["ok","OK"]])");
  EXPECT_EQ(LocalizationManager::GetString("ok"), "");
  EXPECT_EQ(LocalizationManager::GetString("retry"), "");
}

TEST_F(LocalizationTest, OversizedTableIsRefused) {
  Write("string_zh_CN.txt", R"([["retry","Retry"]])");
  // The table written above is 19 bytes long, well over this limit.
  LocalizationManager::SetMaxTableBytes(8);
  EXPECT_EQ(LocalizationManager::GetString("retry"), "");
  // The limit is static and teardown does not touch it, so it is set to 8 MiB here for the tests
  // that follow.
  LocalizationManager::SetMaxTableBytes(8u << 20);
}

TEST_F(LocalizationTest, APickedLanguageReadsItsTableAndAnswersItsNumber) {
  Write("string_zh_CN.txt", R"([["retry","重试"]])");
  Write("string_en.txt", R"([["retry","Retry"]])");
  Write("string_ar.txt", R"([["retry","أعد"]])");
  struct Case {
    const char* code;
    int number;
    const char* retry;
    bool rightToLeft;
  };
  // The order matters: zh_CN comes right after ar, so its row also shows that the right-to-left
  // switch is turned off again.
  const Case cases[] = {
      {"en", 10, "Retry", false},
      {"ar", 1, "أعد", true},
      {"zh_CN", 40, "重试", false},
      // A language of the scheme whose table the bundles lack: the Chinese Simplified texts.
      {"jp", 22, "重试", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(LocalizationManager::SetLanguage(c.code)) << c.code;
    EXPECT_EQ(LocalizationManager::Language(), c.code);
    EXPECT_EQ(LocalizationManager::GetLanguage(), c.number) << c.code;
    EXPECT_EQ(LocalizationManager::GetString("retry"), c.retry) << c.code;  // the table was dropped and read again
    EXPECT_EQ(engine::TextLabel::Arabic, c.rightToLeft) << c.code;
  }
  engine::TextLabel::Arabic = false;
}

TEST_F(LocalizationTest, AnUnknownLanguageChangesNothing) {
  ASSERT_TRUE(LocalizationManager::SetLanguage("en"));
  // Codes must match exactly: another case, a table's file name or just the front part of zh_CN is
  // refused, and the language picked before stays.
  for (const char* code : {"xx", "", "EN", "string_en", "zh"}) {
    EXPECT_FALSE(LocalizationManager::SetLanguage(code)) << code;
    EXPECT_FALSE(LocalizationManager::LanguageNumber(code)) << code;
  }
  EXPECT_EQ(LocalizationManager::Language(), "en");
  EXPECT_EQ(LocalizationManager::GetLanguage(), 10);
  EXPECT_NE(LocalizationManager::KnownLanguages().find("zh_CN, en, jp"), std::string::npos);
}

TEST_F(LocalizationTest, APickedLanguageWithoutItsTableUsesTheChineseSimplifiedOne) {
  // English picked, only the Chinese table shipped: its texts rather than none.
  ASSERT_TRUE(LocalizationManager::SetLanguage("en"));
  Write("string_zh_CN.txt", R"([["ok","好的"]])");
  EXPECT_EQ(LocalizationManager::GetString("ok"), "好的");
}

TEST_F(LocalizationTest, TheFirstScenesTextsFollowTheLanguage) {
  // No table file is written in this test, so these texts can only come from the program itself.
  EXPECT_EQ(LocalizationManager::BuiltInString("initial_not_reachable"), "当前网络不可用");
  EXPECT_EQ(LocalizationManager::BuiltInString("initial_leave"), "退出");
  ASSERT_TRUE(LocalizationManager::SetLanguage("en"));
  EXPECT_EQ(LocalizationManager::BuiltInString("initial_not_reachable"), "The network is not available");
  EXPECT_EQ(LocalizationManager::BuiltInString("initial_leave"), "Leave");
  ASSERT_TRUE(LocalizationManager::SetLanguage("de"));  // no texts of its own: Chinese Simplified
  EXPECT_EQ(LocalizationManager::BuiltInString("initial_leave"), "退出");
  EXPECT_EQ(LocalizationManager::BuiltInString("no_such_key"), "");
}

TEST_F(LocalizationTest, ChineseSimplifiedByDefaultAndChineseIsRewritten) {
  // The number returned follows the picked language, not the stored one: both 6 and 10 in the
  // preferences give 40. The stored 6 is replaced by 40, while the stored 10 is left alone.
  engine::Preferences::SetInt("language", 6);
  EXPECT_EQ(LocalizationManager::GetLanguage(), 40);
  EXPECT_EQ(engine::Preferences::GetInt("language"), 40);
  engine::Preferences::SetInt("language", 10);
  EXPECT_EQ(LocalizationManager::GetLanguage(), 40);
  EXPECT_EQ(engine::Preferences::GetInt("language"), 10);
  // The first lookup reads the language for its side effect.
  engine::Preferences::SetInt("language", 6);
  LocalizationManager::GetString("x");
  EXPECT_EQ(engine::Preferences::GetInt("language"), 40);
  // It is stored on disk, not only in memory.
  engine::Preferences::Reload();
  EXPECT_EQ(engine::Preferences::GetInt("language"), 40);
}

}  // namespace
