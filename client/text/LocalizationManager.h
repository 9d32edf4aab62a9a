#pragma once
// The framework's own user-visible strings by key ("retry", "download_fail", "gameTips_1", ...),
// read lazily from the string table text asset of the loaded bundles at the first lookup.
//
// The table file is a JSON array of rows, each row an array of strings: key, then text. It is
// read row by row between square brackets, so a bracket inside a key or text breaks the file;
// a broken file gives an empty table (every lookup answers the empty string).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class LocalizationManager {
 public:
  using Table = std::unordered_map<std::string, std::string>;
  // Finds a text asset by file name ("string_zh_CN.txt") among the loaded bundles.
  using TableSource = std::function<std::optional<std::string>(std::string_view assetName)>;

  static constexpr const char* kLanguageKey = "language";
  static constexpr int kChinese = 6;
  static constexpr int kChineseSimplified = 40;
  static constexpr const char* kTableName = "string_zh_CN";
  static constexpr const char* kFallbackTableName = "string_en";
  static constexpr const char* kTableExtension = ".txt";
  static constexpr const char* kTablePrefix = "string_";
  // The language the tables are read in unless a deployment picks another (Chinese Simplified).
  static constexpr const char* kDefaultLanguage = "zh_CN";

  // The text for the key; the empty string when the key or the table is missing. Loads the
  // table first when there is none.
  static std::string GetString(std::string_view key);
  // The user interface language's number (Chinese Simplified 40 unless another language was
  // picked: English 10, ...). A stored "language" of 6 is rewritten as 40.
  static int GetLanguage();

  // Picks the table "string_" + code + ".txt" ("zh_CN", "en", "jp", ...); false (nothing
  // changes) when the code names no table of the scheme. Drops the loaded table.
  static bool SetLanguage(std::string_view code);
  // The picked language's code ("zh_CN" by default).
  static std::string Language();
  // The language number of a table code, or none when the scheme has no such table.
  static std::optional<int> LanguageNumber(std::string_view code);
  // Every code of the scheme, separated by ", " (for messages).
  static std::string KnownLanguages();
  // Texts shown before any bundle is open (the first scene's boxes), and the update's newer
  // texts for an older table, in the picked language; Chinese Simplified when the language has
  // none. Empty for an unknown key.
  static std::string BuiltInString(std::string_view key);
  // Drops the table; the next lookup loads it again.
  static void Clear();
  // Whether a table is loaded (possibly empty).
  static bool HasTable();

  // Where the table text comes from. Without a source no table is found.
  static void SetTableSource(TableSource source);
  // Table files larger than this are refused (default 8 MiB).
  static void SetMaxTableBytes(size_t bytes);

  // Reads table text into a table. Any malformed row makes the whole result empty (the reason
  // goes to `error`); a row with fewer than two strings ends the filling there.
  static Table ReadTable(std::string_view text, std::string* error = nullptr);
};
