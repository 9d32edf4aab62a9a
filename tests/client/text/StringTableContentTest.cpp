/*
 * Compares the sample string tables with the keys the program uses, with each other and with the
 * texts built into the program. The files are read straight from the source tree and go through
 * the manager's parser, without its table source or its stored table. Only the comparison with the
 * built-in texts depends on the picked language, which is static.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "client/text/LocalizationManager.h"

namespace {

// Every key the boot, the update and the dialogs ask for.
const char* const kKeys[] = {
    "connect_not_reachable", "connect_fail", "retry", "leave_game", "upgrade_msg", "upgrade", "update_later",
    "server_closed", "vessa_closed", "download_fail", "download_res", "confirm", "manifest_not_match", "manifest_not_signed", "ok",
    "first_download_tip", "FetchManifest", "ManifestSuccess", "ManifestFail", "downloading", "login_game",
    "ask_leave_game", "yes", "no", "gameTips_1", "gameTips_2", "gameTips_3", "gameTips_4", "gameTips_5",
    "download_no_space", "progress_download", "progress_unpack",
};

// Parse errors are dropped and an unreadable file counts as empty text, so a caller notices either
// only by the rows it lacks.
LocalizationManager::Table ReadTableFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return LocalizationManager::ReadTable(text.str());
}

}  // namespace

TEST(StringTableContent, SampleTablesHoldEveryKey) {
  for (const char* version : {"v1", "v2"})
    for (const char* table : {"string_zh_CN.txt", "string_en.txt"}) {
      std::string path = std::string(PROJECT_SOURCE_DIR) + "/content/sample/" + version + "/hotres/text/" + table;
      // Read here rather than through ReadTableFile, so that a missing file and a parse error are
      // each reported with the path.
      std::ifstream in(path);
      ASSERT_TRUE(in) << path;
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      auto rows = LocalizationManager::ReadTable(text.str(), &error);
      EXPECT_TRUE(error.empty()) << path << ": " << error;
      for (const char* key : kKeys) {
        auto it = rows.find(key);
        // An assertion, not an expectation, because the next check dereferences the iterator.
        ASSERT_NE(it, rows.end()) << path << " lacks " << key;
        EXPECT_FALSE(it->second.empty()) << path << " " << key;
      }
      // This text must keep its {0} placeholder; a translation without it would have no place for
      // the inserted value.
      EXPECT_NE(rows["download_res"].find("{0}"), std::string::npos) << path;
    }
}

TEST(StringTableContent, TheEnglishTablesHoldEveryKeyOfTheChineseOnes) {
  // A deployment in English must not show empty buttons where the Chinese table has a text.
  for (const char* version : {"v1", "v2"}) {
    const std::string folder = std::string(PROJECT_SOURCE_DIR) + "/content/sample/" + version + "/hotres/text/";
    const auto chinese = ReadTableFile(folder + "string_zh_CN.txt");
    const auto english = ReadTableFile(folder + "string_en.txt");
    // Two empty tables would pass both the loop and the size check below.
    ASSERT_FALSE(chinese.empty()) << folder;
    for (const auto& [key, text] : chinese) {
      auto it = english.find(key);
      ASSERT_NE(it, english.end()) << folder << "string_en.txt lacks " << key;
      EXPECT_FALSE(it->second.empty()) << folder << " " << key;
    }
    // Every Chinese key has been found in the English table by now, so equal sizes also rule out
    // extra English keys.
    EXPECT_EQ(english.size(), chinese.size()) << folder << ": the tables hold different keys";
  }
}

TEST(StringTableContent, TheUpdatesBuiltInTextsAreTheSampleTablesOnes) {
  // What a player with an older stored table sees is what the newer table would have said.
  const std::string folder = std::string(PROJECT_SOURCE_DIR) + "/content/sample/v2/hotres/text/";
  for (const auto& [language, table] : {std::pair{"zh_CN", "string_zh_CN.txt"}, std::pair{"en", "string_en.txt"}}) {
    ASSERT_TRUE(LocalizationManager::SetLanguage(language));
    auto rows = ReadTableFile(folder + table);
    for (const char* key : {"download_no_space", "progress_download", "progress_unpack", "retry", "leave_game"})
      EXPECT_EQ(LocalizationManager::BuiltInString(key), rows[key]) << table << " " << key;
  }
  // The picked language would otherwise carry over into later tests.
  LocalizationManager::SetLanguage(LocalizationManager::kDefaultLanguage);
}
